/*
 * Checks the JSON writer and reader against each other and against the grammar. A sample value is
 * built with hostile text, numbers at the edges of a double, nested containers and an empty key;
 * it is written, read back and compared. The written text is searched for anything that would end
 * or open markup around it. The reader is then given valid text that covers the grammar, and
 * invalid text whose error must name the exact byte where reading stopped. Last, the nesting depth
 * is checked against MaxJsonDepth.
 */
#include "toolkit/json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace polycryst::toolkit {
namespace {

using namespace std::string_literals;  // "\0"s keeps its NUL

// Text a student may type, and what a page around the JSON must not see.
const std::string Hostile =
    "</script><script>alert(1)</script> <!-- & \"q\" \\ \t\n\r\x01\x1f\x7f"
    "\xe2\x80\xa8\xe2\x80\xa9 \xc3\xa9 \xf0\x9f\x98\x80"s;

// Built anew on each call, so the round trip compares two values that were built separately.
// 5e-324 is the smallest subnormal, and -0.0 must keep its sign.
JsonValue Sample() {
  return JsonObject{
      {"text", Hostile},
      {"numbers", JsonArray{0.1, 1.9669000000000001, -0.0, 4294967295.0, 1e300, 5e-324, -2.5e-8, 0}},
      {"flags", JsonArray{true, false, nullptr}},
      {"nested", JsonArray{JsonObject{{"line", 1}, {"a", JsonObject{{"b", JsonArray{}}}}}, JsonObject{}}},
      {"", "an empty key"},
  };
}

TEST(Json, WhatIsWrittenReadsBackTheSame) {
  const std::string text = WriteJson(Sample());
  const JsonReadResult read = ReadJson(text);
  ASSERT_TRUE(read.value) << read.error << "\n" << text;
  EXPECT_EQ(*read.value, Sample());
  // -0 keeps its sign, the smallest subnormal its value.
  const JsonArray& numbers = *read.value->Find("numbers")->As<JsonArray>();
  // std::signbit is needed because -0.0 == 0.0, so the equality on the whole value cannot see a
  // lost sign.
  EXPECT_TRUE(std::signbit(*numbers[2].As<double>()));
  EXPECT_EQ(*numbers[5].As<double>(), 5e-324);
}

// Inside an HTML <script> or an XML document the text ends nothing and opens nothing.
TEST(Json, TheTextCanStandInsideAPage) {
  const std::string text = WriteJson(Sample());
  for (const char c : {'<', '>', '&'}) EXPECT_EQ(text.find(c), std::string::npos) << c;
  // Tab, CR and the bytes 0x01 and 0x1f in Hostile must come out escaped. Only the newlines of the
  // layout stay raw. 0x7f passes, since it is not below 0x20.
  for (unsigned char c : text) EXPECT_TRUE(c >= 0x20 || c == '\n') << static_cast<int>(c);
  EXPECT_NE(text.find("\\u003c/script\\u003e"), std::string::npos);
  // U+2028 and U+2029 are escaped as well, since some JavaScript parsers treat them as line ends
  // inside a string literal.
  EXPECT_NE(text.find("\\u2028\\u2029"), std::string::npos);
  EXPECT_NE(text.find("\xc3\xa9"), std::string::npos);  // other characters as they are
  // The outer members and the elements of an array inside it each on a line of their own.
  EXPECT_EQ(text.substr(0, 10), "{\n  \"text\"");
  // Only the first two levels are broken into lines, with two and four spaces of indent. Anything
  // deeper stays compact on its element's line.
  EXPECT_NE(text.find("\"nested\":[\n    {\"line\":1,\"a\":{\"b\":[]}},\n    {}\n  ]"), std::string::npos) << text;
  EXPECT_NE(text.find("1.9669000000000001"), std::string::npos);  // 17 significant digits
}

TEST(Json, BytesThatAreNotUtf8AndNumbersThatAreNotFinite) {
  // The stray \xff and the lone lead byte \xc3 at the end each become U+FFFD (EF BF BD), so the
  // output is always UTF-8.
  EXPECT_EQ(WriteJson(JsonValue("a\xff"
                                "b\xc3")),
            "\"a\xef\xbf\xbd"
            "b\xef\xbf\xbd\"");
  // Infinity and NaN have no JSON form and are written as null, so they read back as null rather
  // than as numbers.
  EXPECT_EQ(WriteJson(JsonArray{std::numeric_limits<double>::infinity(), std::nan("")}), "[\n  null,\n  null\n]");
}

TEST(Json, TheReaderTakesTheWholeGrammar) {
  struct Case {
    std::string_view text;
    JsonValue value;
  };
  const Case cases[] = {
      {" \t\r\n[ 1 , -0.5e+2 , 2E-1 ]\n", JsonArray{1, -50.0, 0.2}},
      {R"("\"\\\/\b\f\n\r\t\u00e9\uD83D\uDE00\u0000")", JsonValue("\"\\/\b\f\n\r\t\xc3\xa9\xf0\x9f\x98\x80\0"s)},
      {R"({"a":{"b":[true,false,null]},"c":""})",
       JsonObject{{"a", JsonObject{{"b", JsonArray{true, false, nullptr}}}}, {"c", ""}}},
      {"123456789012345678901234567890", 1.2345678901234568e29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const JsonReadResult read = ReadJson(c.text);
    ASSERT_TRUE(read.value) << read.error;
    EXPECT_EQ(*read.value, c.value);
  }
}

// Nothing the reader would have to guess at, each with the place it stopped.
TEST(Json, TheReaderRefusesWhatIsNotStrictJson) {
  struct Case {
    std::string_view text;
    std::string_view error;
  };
  // Each error is "byte N: what". For example, in {"a":1,"a":2} the repeated key is reported at
  // byte 10, the ':' right after it, once the key has been read in full. In [1,] the error is at
  // byte 3, the ']' that stands where a value should be.
  const Case cases[] = {
      {"", "byte 0: a value expected, the text ended"},
      {"[1,]", "byte 3: a value expected"},
      {R"({"a":1,})", "byte 7: a key expected"},
      {"[1 2]", "byte 3: ',' or ']' expected"},
      {R"({"a" 1})", "byte 5: ':' expected"},
      {"{'a':1}", "byte 1: a key expected"},
      {"{a:1}", "byte 1: a key expected"},
      {"01", "byte 1: a number with a leading zero"},
      {"1.", "byte 2: a digit expected after '.'"},
      {".5", "byte 0: a value expected"},
      {"+1", "byte 0: a value expected"},
      {"-", "byte 1: a digit expected"},
      {"1e", "byte 2: a digit expected in the exponent"},
      {"1e400", "byte 0: a number beyond the range of a double"},
      {"NaN", "byte 0: a value expected"},
      {"tru", "byte 0: a value expected"},
      {"[1] 2", "byte 4: text after the value"},
      {"// c\n1", "byte 0: a value expected"},
      {"\"a\x01\"", "byte 2: a control character in a string"},
      {"\"a\nb\"", "byte 2: a control character in a string"},
      {"\"a\xff\"", "byte 2: a byte that is not UTF-8"},
      {"\"\xed\xa0\x80\"", "byte 1: a byte that is not UTF-8"},  // a surrogate written in UTF-8
      {R"("\ud800")", "byte 1: a bad \\u escape"},
      {R"("\udc00\ud800")", "byte 1: a bad \\u escape"},
      {R"("\u12g4")", "byte 1: a bad \\u escape"},
      {R"("\x41")", "byte 1: a bad escape"},
      {R"("abc)", "byte 4: the string is not closed"},
      {R"({"a":1,"a":2})", "byte 10: a key given twice in an object"},
      {"\xef\xbb\xbf{}", "byte 0: a value expected"},  // no byte order mark
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const JsonReadResult read = ReadJson(c.text);
    EXPECT_FALSE(read.value);
    EXPECT_EQ(read.error, c.error);
  }
}

TEST(Json, NestingIsBounded) {
  const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // MaxJsonDepth + 1 brackets still read, so the limit rejects only deeper text.
  EXPECT_TRUE(ReadJson(nested(MaxJsonDepth + 1)).value);
  const JsonReadResult deep = ReadJson(nested(100000));
  EXPECT_FALSE(deep.value);
  // Of the 100000 brackets, the reader stops at byte 65, the 66th '['. It does not go on through
  // the rest.
  EXPECT_EQ(deep.error, "byte 65: nested deeper than 64");
}

}  // namespace
}  // namespace polycryst::toolkit
