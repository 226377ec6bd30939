#pragma once
// Number <-> text conversions of the settings file, by the rules of the platform the panel was
// written for. They need no window; the decimal separator is the default QLocale's.
#include <cstdint>
#include <string>
#include <string_view>

// The locale's decimal separator as 8-bit (UTF-8) text.
std::string DecimalSeparator();

// Whole number: blanks (spaces) before it skipped, one sign, then decimal digits or hexadecimal
// digits after "$", "x" or "0x"; the value must fit a signed 32-bit integer and nothing may
// follow. False for any other text, the empty text included.
bool TryStrToInt(std::string_view text, std::int32_t& value);
// As TryStrToInt; EConvertError "'<text>' is not a valid integer value" for a bad text. The
// message quotes at most the text's first 100 characters (UTF-8), then "…" where it cut; a NUL
// byte shows as "�" (U+FFFD).
std::int32_t StrToInt(const std::string& text);

// Decimal number with the given separator (the other one is bad): blanks around it allowed, one
// sign, an exponent after "E" or "e". Rounded to the nearest float; a value too small for a float
// becomes 0, one too large is bad.
bool TryStrToFloat(std::string_view text, std::string_view separator, float& value);
// As TryStrToFloat with the locale's separator; EConvertError
// "'<text>' is not a valid floating point value" for a bad text, quoted as by StrToInt.
float StrToFloat(const std::string& text);

// Decimal digits, a leading minus for a negative value; no blanks, no leading zeros.
std::string IntToStr(std::int64_t value);

// General format: at most 15 significant digits, trailing zeros dropped, the separator only where
// there is a fraction; scientific ("1,5E20", "1E-7") when the integer part needs more than 15
// digits or the value is below 0.00001. A float widened to long double prints its exact value
// rounded to 15 digits: the float nearest 1.1 gives "1,10000002384186".
std::string FloatToStr(long double value, std::string_view separator);
