#pragma once
#include <QLocale>
#include <QString>
#include <cmath>

// A time in seconds as the panel shows it: fixed decimals with the locale's separator and
// " сек". The value is rounded from its exact single-precision value with halves going up
// (12.75 gives "12,8"; 0.255f lies just below 0.255 and gives "0,25"), which neither printf
// (halves to even, and always '.') nor every Qt version promises.
inline QString SecondsText(float seconds, int decimals) {
  const long double scale = decimals == 1 ? 10.0L : 100.0L;
  // A float times 10 or 100 is exact in long double, so the tie test sees the true value.
  const auto units = static_cast<long long>(std::floor(static_cast<long double>(seconds) * scale + 0.5L));
  const long long whole = units / static_cast<long long>(scale);
  const long long frac = units % static_cast<long long>(scale);
  return QString::number(whole) + QLocale().decimalPoint() +
         QStringLiteral("%1").arg(frac, decimals, 10, QLatin1Char('0')) + QStringLiteral(" сек");
}
