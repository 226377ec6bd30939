// The number/text conversions of the settings file.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "Exceptions.h"
#include "Locale.h"
#include "TextConv.h"

namespace {

using velmora_test::SeparatorScope;

// Each text must either parse to the given value or be rejected. Leading spaces are allowed, but
// trailing spaces and tabs are not. A sign may come before a "$", "0x" or "x" hex prefix, never
// after it. Both decimal and hex must fit the signed 32-bit range, so "$80000000" fails while
// "-$80000000" gives INT32_MIN.
TEST(TextToInteger, PlatformRules) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> value;  // none: a bad value
  };
  const Case cases[] = {
      {"0", 0},
      {"12", 12},
      {"007", 7},
      {" 12", 12},
      {"     -5", -5},
      {"+7", 7},
      {"-0", 0},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"$1F", 31},
      {"0x1f", 31},
      {"0X1F", 31},
      {"x1F", 31},
      {"X1f", 31},
      {"-$1F", -31},
      {"+0x10", 16},
      {"$7FFFFFFF", INT32_MAX},
      {"-$80000000", INT32_MIN},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"12 ", std::nullopt},
      {"\t12", std::nullopt},
      {"1 2", std::nullopt},
      {"- 5", std::nullopt},
      {"+-7", std::nullopt},
      {"--7", std::nullopt},
      {"-", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"x", std::nullopt},
      {"$1G", std::nullopt},
      {"0x-1", std::nullopt},
      {"1F", std::nullopt},
      {"12,0", std::nullopt},
      {"12.0", std::nullopt},
      {"1e3", std::nullopt},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"$80000000", std::nullopt},
      {"$100000000", std::nullopt},
  };
  for (const Case& c : cases) {
    // The seed is a value no case expects, so a parser that reports success without storing a
    // result fails the comparison.
    std::int32_t v = -12345;
    const bool ok = TryStrToInt(c.text, v);
    EXPECT_EQ(ok, c.value.has_value()) << "'" << c.text << "'";
    // Testing c.value as well as ok keeps an empty optional from being dereferenced when the
    // parser wrongly accepts; the check above has already reported that.
    if (ok && c.value) {
      EXPECT_EQ(v, *c.value) << "'" << c.text << "'";
    }
  }
  // A NUL inside the text is not a digit.
  std::int32_t v;
  // The explicit length 3 keeps the NUL in the view. The literal is split in two so that "\0" and
  // "2" are not read as one octal escape.
  EXPECT_FALSE(TryStrToInt(std::string_view("1\0"
                                            "2",
                                            3),
                           v));
}

// The throwing form quotes the text exactly as given, so the empty text shows as two quotes side
// by side.
TEST(TextToInteger, BadTextRaisesConvertErrorQuotingIt) {
  for (const char* text : {"", "12 ", "abc", "540,5"}) {
    try {
      StrToInt(text);
      ADD_FAILURE() << "no error for '" << text << "'";
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), "'" + std::string(text) + "' is not a valid integer value");
    }
  }
  // The throwing form accepts a leading space and a sign just as TryStrToInt does.
  EXPECT_EQ(StrToInt(" -300"), -300);
}

// A bad line can be megabytes long; the message box lays out every character it is given. A NUL
// byte in it cut the message short ("'ab" for ab NUL cd): it shows as a character of its own.
TEST(TextToNumber, MessageQuotesAtMostTheFirst100Characters) {
  const std::string ell = "\xE2\x80\xA6";       // …
  const std::string nul = "\xEF\xBF\xBD";       // U+FFFD, for a NUL byte
  const std::string zh = "\xD0\xB6";            // ж, two bytes
  const std::string euro = "\xE2\x82\xAC";      // €, three bytes
  const std::string clef = "\xF0\x9D\x84\x9E";  // four bytes
  // Concatenates n copies of s; n of zero gives the empty string.
  auto times = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  // Ninety-nine plain characters let a case choose exactly what the 100th character is.
  const std::string a99(99, 'a'), a100(100, 'a');
  struct Case {
    const char* what;
    std::string text;
    std::string quoted;  // between the quotes
  };
  // The cut counts characters, not bytes. For example, 100 "a" plus "b" is 101 characters, so the
  // quote keeps 100 and adds the ellipsis. 101 two-byte characters keep 100 characters, which is
  // 200 bytes.
  const Case cases[] = {
      {"100 characters stand as they are", a100, a100},
      {"101 are cut to 100", a100 + "b", a100 + ell},
      {"100 two-byte characters stand", times(zh, 100), times(zh, 100)},
      {"101 two-byte characters: 100, not 100 bytes", times(zh, 101), times(zh, 100) + ell},
      {"a three-byte 100th character is not split", a99 + euro + "bc", a99 + euro + ell},
      {"a four-byte 100th character is not split", a99 + clef + clef, a99 + clef + ell},
      {"the cut falls before a multibyte 101st", a100 + zh, a100 + ell},
      {"bytes that start no character count one each", std::string(150, '\xFF'), std::string(100, '\xFF') + ell},
      {"a sequence cut short counts as one", a99 + "\xE2\x82" + "zz", a99 + "\xE2\x82" + ell},
      {"stray continuation bytes count one each", a99 + "\x80\x80", a99 + "\x80" + ell},
      {"a line of megabytes", std::string(8 << 20, 'q'), std::string(100, 'q') + ell},
      {"a NUL inside", std::string("ab\0cd", 5), "ab" + nul + "cd"},
      {"NULs only", std::string(3, '\0'), times(nul, 3)},
      {"a NUL as the 100th character", a99 + std::string(1, '\0'), a99 + nul},
      {"a NUL as the 101st is cut", a100 + std::string(1, '\0'), a100 + ell},
      {"100 NULs of a long line", std::string(5000, '\0'), times(nul, 100) + ell},
  };
  // Both converters must quote a bad text in the same way; SCOPED_TRACE labels any failure with
  // the case's description.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      StrToInt(c.text);
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), "'" + c.quoted + "' is not a valid integer value");
    }
    try {
      StrToFloat(c.text);
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), "'" + c.quoted + "' is not a valid floating point value");
    }
  }
}

// The separator is passed in, and only that separator counts as a decimal mark. Spaces are allowed
// on both sides, unlike integers, and the exponent letter may be either case. Hex, "$", inf and
// nan are rejected. Values too large fail, while values too small become zero.
TEST(TextToFloat, LocaleSeparatorOnly) {
  struct Case {
    const char* text;
    const char* sep;
    std::optional<float> value;
  };
  const Case cases[] = {
      {"2,5", ",", 2.5f},
      {"2.5", ",", std::nullopt},
      {"2.5", ".", 2.5f},
      {"2,5", ".", std::nullopt},
      {"2", ",", 2.0f},
      {"-1,5", ",", -1.5f},
      {"+1,5", ",", 1.5f},
      {" 2,5", ",", 2.5f},
      {"2,5 ", ",", 2.5f},
      {"1,10000002384186", ",", 1.1f},
      {"1.10000002384186", ".", 1.1f},
      {"1,1", ",", 1.1f},
      {"2,5E1", ",", 25.0f},
      {"25e-1", ",", 2.5f},
      {"1E+2", ",", 100.0f},
      {"3,40282346638529E38", ",", FLT_MAX},
      {"1,40129846432482E-45", ",", 0x1p-149f},  // the smallest float, subnormal
      {"1e-50", ",", 0.0f},                      // below every float: zero
      {"0,000", ",", 0.0f},
      {"1e39", ",", std::nullopt},  // above every float
      {"1E99999999999999999999", ",", std::nullopt},
      {"", ",", std::nullopt},
      {" ", ",", std::nullopt},
      {",", ",", std::nullopt},
      {"-", ",", std::nullopt},
      {"1E", ",", std::nullopt},
      {"1E+", ",", std::nullopt},
      {"E5", ",", std::nullopt},
      {"2,5,0", ",", std::nullopt},
      {"1 000", ",", std::nullopt},
      {"1,0x", ",", std::nullopt},
      {"$10", ",", std::nullopt},
      {"0x10", ",", std::nullopt},
      {"inf", ",", std::nullopt},
      {"nan", ",", std::nullopt},
      {"INF", ",", std::nullopt},
  };
  for (const Case& c : cases) {
    // Seeded with a value no case expects, for the same reason as the integer table.
    float v = -999.0f;
    const bool ok = TryStrToFloat(c.text, c.sep, v);
    EXPECT_EQ(ok, c.value.has_value()) << "'" << c.text << "' with '" << c.sep << "'";
    if (ok && c.value) {
      EXPECT_EQ(v, *c.value) << "'" << c.text << "'";
    }
  }
}

TEST(TextToFloat, RoundsToTheNearestFloat) {
  // Halfway between 1 and the next float (1 + 2^-23) and just above it.
  float v;
  ASSERT_TRUE(TryStrToFloat("1.000000059604644775390625", ".", v));
  EXPECT_EQ(v, 1.0f);  // a tie goes to the even neighbour
  // One unit in the last digit above the halfway point must round up. The parser therefore has to
  // use every digit rather than round a shortened prefix.
  ASSERT_TRUE(TryStrToFloat("1.000000059604644775390626", ".", v));
  EXPECT_EQ(v, std::nextafter(1.0f, 2.0f));
  // Digits far beyond any float's precision still round correctly.
  ASSERT_TRUE(TryStrToFloat("0.1000000000000000000000000000000000000000000000000000000001", ".", v));
  EXPECT_EQ(v, 0.1f);
}

// Without a separator argument, StrToFloat uses DecimalSeparator(), which SeparatorScope sets. The
// inner block bounds the comma scope, and the point scope then covers the rest of the test.
TEST(TextToFloat, UsesTheDefaultLocale) {
  {
    SeparatorScope comma(true);
    EXPECT_EQ(DecimalSeparator(), ",");
    EXPECT_EQ(StrToFloat("2,5"), 2.5f);
    try {
      StrToFloat("2.5");
      ADD_FAILURE() << "a point is no separator under a comma locale";
    } catch (const EConvertError& e) {
      EXPECT_STREQ(e.what(), "'2.5' is not a valid floating point value");
    }
  }
  SeparatorScope point(false);
  EXPECT_EQ(DecimalSeparator(), ".");
  EXPECT_EQ(StrToFloat("2.5"), 2.5f);
  EXPECT_THROW(StrToFloat("2,5"), EConvertError);
}

// Plain decimal digits with no grouping, including the most negative int32, whose magnitude has no
// positive counterpart.
TEST(IntegerToText, PlainDigits) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(255), "255");
  EXPECT_EQ(IntToStr(-5), "-5");
  EXPECT_EQ(IntToStr(INT32_MIN), "-2147483648");
  EXPECT_EQ(IntToStr(65535), "65535");
}

// Fifteen significant digits with trailing zeros dropped, and negative zero printed as "0". The
// plain form holds up to fifteen integer digits and down to 0.00001. Otherwise the text is a
// mantissa, then "E", then an exponent with no plus sign. For example, 999999999999999.6 rounds to
// sixteen digits, 1000000000000000, and so becomes "1E15". 1e-5f is 9.99999974737875e-6, just
// below 0.00001, so it is written in scientific form.
TEST(FloatToText, GeneralFormatFifteenDigits) {
  struct Case {
    long double value;
    const char* comma;  // with ','; the '.' text is the same with the separator swapped
  };
  // Expected texts from the exact decimal values of the floats, rounded to 15 digits.
  const Case cases[] = {
      {0.0L, "0"},
      {-0.0L, "0"},
      {2.0L, "2"},
      {2.5L, "2,5"},
      {-2.5L, "-2,5"},
      {1.1f, "1,10000002384186"},
      {0.1f, "0,100000001490116"},
      {0.3f, "0,300000011920929"},
      {9.99f, "9,98999977111816"},
      {10.0f, "10"},
      {123.456f, "123,456001281738"},
      {1.234e-5f, "0,0000123399995572981"},
      {1e-5f, "9,99999974737875E-6"},  // just below 0.00001: scientific
      {0.00001L, "0,00001"},
      {0.0001L, "0,0001"},
      {1e20f, "1,00000002004088E20"},
      {FLT_MAX, "3,40282346638529E38"},
      {0x1p-149f, "1,40129846432482E-45"},
      {540.0L, "540"},
      {10000.0L, "10000"},
      {2147483647.0L, "2147483647"},
      {-2147483648.0L, "-2147483648"},
      {65535.0L, "65535"},
      {123456789012345.0L, "123456789012345"},       // fifteen integer digits: still plain
      {1234567890123456.0L, "1,23456789012346E15"},  // sixteen: scientific
      {1e15L, "1E15"},
      {999999999999999.4L, "999999999999999"},
      {999999999999999.6L, "1E15"},  // rounds up into the next decade
      {540.5L, "540,5"},
  };
  // The value is cast to double only to print it in the failure message.
  for (const Case& c : cases) {
    EXPECT_EQ(FloatToStr(c.value, ","), c.comma) << static_cast<double>(c.value);
    // The point text comes from swapping every comma, so each case checks both separators. This
    // works because no expected text has a comma other than the decimal one.
    std::string point = c.comma;
    for (char& ch : point)
      if (ch == ',') ch = '.';
    EXPECT_EQ(FloatToStr(c.value, "."), point) << static_cast<double>(c.value);
  }
}

TEST(FloatToText, FloatsReadBackExactly) {
  // Every float of a spread of magnitudes, written with 15 digits, reads back to itself.
  for (const char* sep : {",", "."}) {
    // Stepping the bit pattern by 0x00012345 from zero up to just below 0x7F800000, the IEEE-754
    // pattern of +infinity, samples zero, subnormals and normal floats of every exponent.
    // Infinities and NaNs are left out.
    for (std::uint32_t bits = 0; bits < 0x7F800000u; bits += 0x00012345u) {
      float f;
      // memcpy turns the bit pattern into a float without breaking aliasing rules.
      std::memcpy(&f, &bits, sizeof f);
      for (float x : {f, -f}) {
        // Seeded at -1 so a parse that stores nothing fails the comparison. For the x = 1 case, -1
        // is only the value of -f, never of x.
        float back = -1;
        const std::string text = FloatToStr(x, sep);
        ASSERT_TRUE(TryStrToFloat(text, sep, back)) << text;
        ASSERT_EQ(back, x) << text;
      }
    }
  }
}

}  // namespace
