#include "toolkit/base64.hpp"

#include <gtest/gtest.h>

#include <string>

namespace polycryst::toolkit {
namespace {

TEST(Base64, TheRfcVectorsAndEveryByteValue) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      // The last characters of the alphabet, and bytes that are not text.
      {std::string("\xfb\xff\xbf", 3), "+/+/"},
      {std::string("\x00\x00", 2), "AAA="},
      {std::string("\x89PNG\r\n\x1a\n", 8), "iVBORw0KGgo="},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Base64(c.bytes), c.text) << c.text;
    EXPECT_EQ(FromBase64(c.text), c.bytes) << c.text;
  }

  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string text = Base64(all);
  ASSERT_EQ(text.size(), 344u);
  EXPECT_EQ(text.substr(0, 24), "AAECAwQFBgcICQoLDA0ODxAR");
  EXPECT_EQ(text.substr(320), "8PHy8/T19vf4+fr7/P3+/w==");
  EXPECT_EQ(FromBase64(text), all);
}

// Only what Base64 writes is read: no other text stands for the same bytes.
TEST(FromBase64, RefusesWhatBase64DoesNotWrite) {
  for (const char* text :
       {"Zg=", "Zm9vY", "Zm9v\n", "Zg==Zm8=", "Z===", "====", "Zm=v", "Zm9-", "Zh==", "Zm9=", "Zm 9"}) {
    EXPECT_EQ(FromBase64(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace polycryst::toolkit
