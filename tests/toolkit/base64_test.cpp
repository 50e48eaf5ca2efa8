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
  for (const Case& c : cases) EXPECT_EQ(Base64(c.bytes), c.text) << c.text;

  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string text = Base64(all);
  ASSERT_EQ(text.size(), 344u);
  EXPECT_EQ(text.substr(0, 24), "AAECAwQFBgcICQoLDA0ODxAR");
  EXPECT_EQ(text.substr(320), "8PHy8/T19vf4+fr7/P3+/w==");
}

}  // namespace
}  // namespace polycryst::toolkit
