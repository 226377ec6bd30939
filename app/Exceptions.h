#pragma once
#include <stdexcept>
#include <string>

// The platform's error kinds that reach the application's error message.
// A text that does not convert to a number: "'%s' is not a valid integer value" and the like.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A failed open, read, write or close; the message is the system's text for errorCode.
class EInOutError : public std::runtime_error {
 public:
  EInOutError(int errorCode, const std::string& message) : std::runtime_error(message), errorCode_(errorCode) {}
  int errorCode() const { return errorCode_; }
 private:
  int errorCode_;
};
