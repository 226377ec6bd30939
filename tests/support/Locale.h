#pragma once
// The decimal separator the panel reads and writes with is the default QLocale's: a comma under
// the user's Russian locale, a point under C. The tests run under both.
#include <QLocale>

namespace velmora_test {

// The default locale with a comma as separator.
QLocale CommaLocale();
// Sets the default locale for the process: comma or point.
void UseSeparator(bool comma);

// UseSeparator for the object's life; the default locale from before comes back after, even when
// an assertion leaves the test early.
class SeparatorScope {
 public:
  explicit SeparatorScope(bool comma);
  ~SeparatorScope();
  SeparatorScope(const SeparatorScope&) = delete;
  SeparatorScope& operator=(const SeparatorScope&) = delete;

 private:
  QLocale previous_;
};

}  // namespace velmora_test
