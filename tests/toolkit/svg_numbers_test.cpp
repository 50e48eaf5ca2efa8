#include <gtest/gtest.h>

#include <string>

#include "toolkit/svg_canvas.hpp"

// Apart from the SVG canvas's other tests, which read the documents with an XML reader
// that the web build lacks: this one must run there, where the numbers are written
// without the C++ library's to_chars.
namespace polycryst::toolkit {
namespace {

// Every build writes the same numbers: the shortest that read back, plain rather than with
// an exponent ("40", never "4e+01", which a library without to_chars once gave).
TEST(SvgCanvas, NumbersAreTheShortestPlainTexts) {
  SvgCanvas c(640, 40);
  c.TextOut(40, 100, "0");
  c.Rectangle(1000, 2000, 3000, 5000);
  const std::string doc = c.Document();
  for (const char* text : {"width=\"640\"", "height=\"40\"", "viewBox=\"0 0 640 40\"", "x=\"40\"", "\"1999\"",
                           "\"2999\"", "\"1000.5\""}) {
    EXPECT_NE(doc.find(text), std::string::npos) << text;
  }
  EXPECT_EQ(doc.find("e+"), std::string::npos);
}

}  // namespace
}  // namespace polycryst::toolkit
