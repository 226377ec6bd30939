#pragma once
// What the device code tells the user on standard error, captured for a test.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace velmora_test {

// Captures standard error for its life; released even when an assertion leaves the test early.
class StderrCapture {
 public:
  StderrCapture() { testing::internal::CaptureStderr(); }
  ~StderrCapture() {
    if (!taken_) testing::internal::GetCapturedStderr();
  }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // The lines written so far that tell of a device that cannot be opened; ends the capture.
  std::vector<std::string> unopenedLines() {
    taken_ = true;
    std::istringstream in(testing::internal::GetCapturedStderr());
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
      if (line.find("cannot be opened") != std::string::npos) out.push_back(line);
    return out;
  }

 private:
  bool taken_ = false;
};

}  // namespace velmora_test
