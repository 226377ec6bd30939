#include "TextConv.h"

#include <QLocale>
#include <QString>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

#include "Exceptions.h"

namespace {

int DigitValue(char c, int base) {
  int d = -1;
  if (c >= '0' && c <= '9')
    d = c - '0';
  else if (c >= 'a' && c <= 'f')
    d = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    d = c - 'A' + 10;
  return d < base ? d : -1;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Bytes of the UTF-8 character at the start of t: a lead byte and the continuation bytes it calls
// for; a byte that starts no character, or a sequence cut short, counts on its own.
std::size_t CharBytes(std::string_view t) {
  const unsigned char lead = static_cast<unsigned char>(t[0]);
  const std::size_t want = lead >= 0xC2 && lead <= 0xDF   ? 2
                           : lead >= 0xE0 && lead <= 0xEF ? 3
                           : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                          : 1;
  std::size_t n = 1;
  while (n < want && n < t.size() && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80) ++n;
  return n;
}

// A line of the settings file can be megabytes long, and a message box lays out every character
// of its text: the message quotes the first 100 characters and marks the cut with an ellipsis.
// A NUL byte is quoted as U+FFFD, the replacement character: the message is read as a C string
// (what(), the box's text), which the byte itself would cut short, and a blank or nothing in its
// place would hide that the line holds one. The symbol for NUL (U+2400) is in none of the fonts the
// panel installs and would show as an empty square.
std::string Quoted(std::string_view text) {
  constexpr int kShown = 100;
  std::string q = "'";
  std::size_t end = 0;
  for (int chars = 0; chars < kShown && end < text.size(); ++chars) {
    const std::size_t n = CharBytes(text.substr(end));
    if (text[end] == '\0')
      q += "\xEF\xBF\xBD";  // U+FFFD
    else
      q.append(text.substr(end, n));
    end += n;
  }
  if (end < text.size()) q += "\xE2\x80\xA6";  // U+2026
  q += '\'';
  return q;
}

}  // namespace

std::string DecimalSeparator() { return QLocale().decimalPoint().toStdString(); }

bool TryStrToInt(std::string_view t, std::int32_t& value) {
  std::size_t i = 0;
  // Only spaces count as blanks, and only before the number.
  while (i < t.size() && t[i] == ' ') ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    negative = t[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < t.size() && (t[i] == '$' || t[i] == 'x' || t[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i == t.size()) return false;
  const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  std::uint64_t magnitude = 0;
  for (; i < t.size(); ++i) {
    const int d = DigitValue(t[i], base);
    if (d < 0) return false;
    magnitude = magnitude * base + d;
    if (magnitude > limit) return false;
  }
  value = negative ? std::int32_t(-std::int64_t(magnitude)) : std::int32_t(magnitude);
  return true;
}

std::int32_t StrToInt(const std::string& text) {
  std::int32_t v;
  if (!TryStrToInt(text, v)) throw EConvertError(Quoted(text) + " is not a valid integer value");
  return v;
}

bool TryStrToFloat(std::string_view t, std::string_view sep, float& value) {
  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  std::string number;  // the same number in the form from_chars reads: [-]digits[.digits][e[-]digits]
  number.reserve(t.size() + 16);
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    if (t[i] == '-') number += '-';
    ++i;
  }
  // Decimal magnitude of the first non-zero digit, to tell an underflow from an overflow.
  long long firstNonZero = 0;
  bool seenNonZero = false;
  std::size_t intDigits = 0, fracDigits = 0;
  std::size_t firstInt = 0;
  for (; i < t.size() && IsDigit(t[i]); ++i, ++intDigits) {
    if (t[i] != '0' && !seenNonZero) {
      seenNonZero = true;
      firstInt = intDigits;
    }
    number += t[i];
  }
  if (seenNonZero) firstNonZero = static_cast<long long>(intDigits - firstInt) - 1;
  if (!sep.empty() && t.substr(i, sep.size()) == sep) {
    i += sep.size();
    number += '.';
    for (; i < t.size() && IsDigit(t[i]); ++i) {
      ++fracDigits;
      if (t[i] != '0' && !seenNonZero) {
        seenNonZero = true;
        firstNonZero = -static_cast<long long>(fracDigits);
      }
      number += t[i];
    }
  }
  if (intDigits + fracDigits == 0) return false;
  long long exponent = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool negExp = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
      negExp = t[i] == '-';
      ++i;
    }
    if (i == t.size() || !IsDigit(t[i])) return false;
    // Saturate: any exponent this large is out of every float's range anyway.
    for (; i < t.size() && IsDigit(t[i]); ++i) exponent = std::min(exponent * 10 + (t[i] - '0'), 1000000000LL);
    if (negExp) exponent = -exponent;
    number += 'e';
    number += std::to_string(exponent);
  }
  while (i < t.size() && t[i] == ' ') ++i;
  if (i != t.size()) return false;

  float f = 0;
  const auto r = std::from_chars(number.data(), number.data() + number.size(), f, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Too small for a float rounds to zero; too large cannot be held.
    if (!seenNonZero || firstNonZero + exponent < 0)
      f = number[0] == '-' ? -0.0f : 0.0f;
    else
      return false;
  } else if (r.ec != std::errc() || r.ptr != number.data() + number.size()) {
    return false;
  }
  value = f;
  return true;
}

float StrToFloat(const std::string& text) {
  float v;
  if (!TryStrToFloat(text, DecimalSeparator(), v))
    throw EConvertError(Quoted(text) + " is not a valid floating point value");
  return v;
}

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

std::string FloatToStr(long double value, std::string_view sep) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  // Fifteen significant digits of the exact value, from to_chars, which ignores the C locale.
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  const std::string_view sci(buf, r.ptr - buf);  // [-]d.ddddddddddddddde[+-]dd
  const bool negative = sci[0] == '-';
  const std::size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (IsDigit(c)) digits += c;
  const int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = negative ? "-" : "";
  if (exponent >= 15 || exponent < -5) {
    out += digits[0];
    if (digits.size() > 1) out.append(sep).append(digits, 1);
    out += 'E';
    out += std::to_string(exponent);
  } else if (exponent >= 0) {
    const std::size_t intLen = std::size_t(exponent) + 1;
    if (digits.size() <= intLen) {
      out += digits;
      out.append(intLen - digits.size(), '0');
    } else {
      out.append(digits, 0, intLen).append(sep).append(digits, intLen);
    }
  } else {
    out += '0';
    out.append(sep).append(std::size_t(-exponent - 1), '0').append(digits);
  }
  return out;
}
