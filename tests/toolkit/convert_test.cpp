/*
 * Checks the toolkit's text-to-number readers against tables of what a user may type or paste:
 * white space of many kinds, signs, leading zeros, a comma as the decimal point, out-of-range and
 * subnormal values, and texts that are no number at all. Each table row pairs a text with the
 * expected value, or with kNone where the text must be refused. Shown prints a failing text with
 * its unprintable bytes spelled out. A last test times very long inputs so that a reader slower
 * than linear fails.
 */
#include "toolkit/convert.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace polycryst::toolkit {
namespace {

using namespace std::string_view_literals;  // "1\0002"sv keeps its NUL

// Shows control and non-ASCII bytes, so a failing case can be told apart.
std::string Shown(std::string_view text) {
  std::string shown = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Control bytes and every byte from 0x7f up are written as \xNN, such as the two bytes of a
    // UTF-8 no-break space, so texts that differ only in invisible bytes look different in a
    // failure message.
    if (byte < 0x20 || byte >= 0x7f) {
      static constexpr char kHex[] = "0123456789abcdef";
      shown += "\\x";
      // The high nibble comes first: byte 0xC2 gives 'c' and then '2'.
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xf];
    } else {
      shown += c;
    }
  }
  return shown + "\"";
}

struct IntegerCase {
  std::string_view text;
  std::optional<std::int32_t> expected;
};

struct RealCase {
  std::string_view text;
  std::optional<double> expected;
};

// Stands in the expected column of the rows whose text must be refused.
constexpr std::nullopt_t kNone = std::nullopt;

TEST(ParseInteger, ReadsWhatAUserTypes) {
  const IntegerCase cases[] = {
      {"5", 5},
      {" 5 ", 5},
      {"\t-12\t", -12},
      {"+5", 5},
      {"-5", -5},
      {"007", 7},
      {"-007", -7},
      {"0", 0},
      {"-0", 0},
      {"00000000000000000000000042", 42},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", kNone},
      {"-2147483649", kNone},
      {"4294967296", kNone},
      {"1234567890123456789012345", kNone},
      // not numbers
      {"", kNone},
      {"   ", kNone},
      {"\t", kNone},
      {"+", kNone},
      {"-", kNone},
      {"- 5", kNone},
      {"--5", kNone},
      {"+-5", kNone},
      {"5-", kNone},
      {"1 2", kNone},
      {"1e3", kNone},
      {"0x10", kNone},
      {"1.0", kNone},
      {"1,000", kNone},
      {"12abc", kNone},
      {"abc", kNone},
      {"nan", kNone},
      // white space of any kind around, as a paste brings it
      {"5\n", 5},
      {"\r\n5\r\n", 5},
      {"\v5\f", 5},
      {"\xC2\xA0" "5\xC2\xA0", 5},           // no-break space
      {"\xE3\x80\x80" "5\xE2\x80\xAF", 5},  // ideographic, narrow no-break
      {"\xEF\xBB\xBF" "5", 5},                // byte-order mark
      {"\n\r\n", kNone},
      {"5\n5", kNone},
      {"5\xC2", kNone},  // a space cut short is no space
      {"\xA0" "5", kNone},
      {"\xef\xbc\x91\xef\xbc\x92", kNone},  // full-width "12"
      {"\xd9\xa3", kNone},                  // Arabic-Indic three
      {"1\0002"sv, kNone},
      {"12\0"sv, kNone},
  };
  for (const IntegerCase& c : cases) {
    EXPECT_EQ(ParseInteger(c.text), c.expected) << Shown(c.text);
  }
  // StrToIntDef returns its given default for a text that is no integer.
  EXPECT_EQ(StrToIntDef("x", -1), -1);
  // Whole numbers of any size; what an int cannot hold is still one.
  for (const char* whole : {"5", " -0 ", "1234567890123456789012345", "-99999999999999999999999999\n"}) {
    EXPECT_TRUE(IsWholeNumber(whole)) << whole;
  }
  for (const char* other : {"", " ", "-", "1e3", "12a", "1.0"}) EXPECT_FALSE(IsWholeNumber(other)) << other;
  // For a text that is a number, StrToIntDef returns the parsed value, with the surrounding space
  // dropped.
  EXPECT_EQ(StrToIntDef(" 3", -1), 3);
}

TEST(ParseReal, ReadsWhatAUserTypes) {
  const RealCase cases[] = {
      {"1", 1.0},
      {" 2.5 ", 2.5},
      {"\t-2.5", -2.5},
      {"+5", 5.0},
      {"007", 7.0},
      {".5", 0.5},
      {"5.", 5.0},
      {"-.5", -0.5},
      {"0,95", 0.95},
      {"-0,5", -0.5},
      {"0.1", 0.1},
      {"1e3", 1000.0},
      {"1E3", 1000.0},
      {"1e+3", 1000.0},
      {"2.5e-3", 0.0025},
      {"2,5E-3", 0.0025},
      {"1234567890123456789012345", 1234567890123456789012345.0},
      // correctly rounded, not merely close
      {"0.30000000000000004", 0.30000000000000004},
      {"9007199254740993", 9007199254740992.0},
      {"2.2250738585072011e-308", 2.2250738585072011e-308},
      {"1.7976931348623157e308", DBL_MAX},
      // subnormals are values; a non-zero text that vanishes is not
      {"4.9e-324", 4.9e-324},
      {"1e-320", 1e-320},
      {"2e-324", kNone},
      {"1e-400", kNone},
      {"0e-400", 0.0},
      {"0.000", 0.0},
      {"0e99999999999999999999", 0.0},
      {"1.8e308", kNone},
      {"1e400", kNone},
      {"-1e400", kNone},
      {"1e99999999999999999999", kNone},
      // not numbers
      {"", kNone},
      {"  ", kNone},
      {"+", kNone},
      {".", kNone},
      {",", kNone},
      {"-.", kNone},
      {"- 5", kNone},
      {"--5", kNone},
      {"1,000.5", kNone},
      {"1.000,5", kNone},
      {"1..5", kNone},
      {"1 000", kNone},
      {"e5", kNone},
      {".e5", kNone},
      {"1e", kNone},
      {"1e+", kNone},
      {"1e3.5", kNone},
      {"1e 3", kNone},
      {"0x10", kNone},
      {"0x1p3", kNone},
      {"12abc", kNone},
      {"nan", kNone},
      {"NaN", kNone},
      {"inf", kNone},
      {"-inf", kNone},
      {"infinity", kNone},
      {"5\n", 5.0},
      {"\xC2\xA0" "0.95\r\n", 0.95},
      {"\xef\xbc\x91\xef\xbc\x92", kNone},
      {"\xd9\xa3", kNone},
      {"1\0002"sv, kNone},
      {"1.5\0"sv, kNone},
  };
  for (const RealCase& c : cases) {
    EXPECT_EQ(ParseReal(c.text), c.expected) << Shown(c.text);
  }
  EXPECT_EQ(StrToFloatDef("x", -1.5), -1.5);
  // The comma is read as a decimal point here too, giving 0.25 rather than the default.
  EXPECT_EQ(StrToFloatDef("0,25", -1.5), 0.25);
}

TEST(Parse, TakesLongTextsInLinearTime) {
  const auto start = std::chrono::steady_clock::now();
  const std::string zerosThenSeven = std::string(10000, '0') + "7";
  EXPECT_EQ(ParseInteger(zerosThenSeven), 7);
  EXPECT_EQ(ParseReal(zerosThenSeven), 7.0);
  const std::string nines(10000, '9');
  EXPECT_EQ(ParseInteger(nines), kNone);
  EXPECT_EQ(ParseReal(nines), kNone);
  // A 1 placed ten thousand and one places after the point lies far below the smallest subnormal.
  // This non-zero text would vanish to zero, so it is refused.
  EXPECT_EQ(ParseReal("0." + std::string(10000, '0') + "1"), kNone);
  // Three hundred zeros and then 7 make 7 times ten to the minus 301, which is still a normal
  // double.
  EXPECT_EQ(ParseReal("0." + std::string(300, '0') + "7"), 7e-301);
  // The exponent's leading zeros are skipped like the mantissa's, so e followed by zeros and then
  // 5 reads as e5.
  EXPECT_EQ(ParseReal("1e" + std::string(10000, '0') + "5"), 1e5);

  // A quadratic reader would take minutes over these.
  const std::string huge(1000000, '0');
  EXPECT_EQ(ParseInteger(huge + "1"), 1);
  EXPECT_EQ(ParseReal("0," + huge), 0.0);
  EXPECT_EQ(ParseReal(huge + "x"), kNone);
  // One clock spans every call above, and five seconds is the limit for all of them together.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace polycryst::toolkit
