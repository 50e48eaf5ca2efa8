/*
 * Checks the SVG canvas by parsing the text of Document() with the test XML reader and inspecting
 * the elements. Each Canvas call should produce one element, with the stroke placed on pixel
 * centres. Lines that continue one another in one pen are merged into a single path. Shapes drawn
 * under one clip share a group that refers to a clipPath. Text is escaped and bad bytes are
 * replaced, so the document stays well-formed. The root carries the surface size and, only when
 * asked for, a title and a description. The UTF-8 decoder and encoder used for that replacement
 * are tested at the end.
 */
#include "toolkit/svg_canvas.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/xml_reader.hpp"
#include "toolkit/region_canvas.hpp"
#include "toolkit/utf8.hpp"

namespace polycryst::toolkit {
namespace {

using testing::XmlElement;

// The drawing's elements below the root, in document order; fails on XML that is not
// well-formed.
std::vector<XmlElement> Drawn(SvgCanvas& c) {
  std::string error;
  // ParseXml returns an empty result and fills error when the text is not well-formed.
  const auto root = testing::ParseXml(c.Document(), error);
  EXPECT_TRUE(root) << error;
  if (!root) return {};
  EXPECT_EQ(root->name, "svg");
  std::vector<XmlElement> out;
  // AllElements includes the root itself, which is skipped by address. The elements are copied
  // out, so they outlive root.
  for (const XmlElement* e : testing::AllElements(*root)) {
    if (e != &*root) out.push_back(*e);
  }
  return out;
}

TEST(SvgCanvas, EachShapeCoversThePixelsCanvasNames) {
  struct Case {
    const char* what;
    std::function<void(Canvas&)> draw;
    std::string element;
    std::map<std::string, std::string> attributes;  // a subset of the element's
  };
  // The right and bottom edges are exclusive. In the rectangle 2,3,12,8, the border pixels 2..11
  // and 3..7 have centres from 2.5 to 11.5 and from 3.5 to 7.5, which gives width 9 and height 4.
  // The ellipse 8..12 has centre 10 and radius (4 - 1) / 2 = 1.5.
  const Case cases[] = {
      {"rectangle: the stroke through the border pixels' centres",
       [](Canvas& c) {
         c.brushColour = {1, 2, 171};
         c.Rectangle(2, 3, 12, 8);
       },
       "rect",
       {{"x", "2.5"}, {"y", "3.5"}, {"width", "9"}, {"height", "4"}, {"fill", "#0102ab"}, {"stroke", "#000000"}}},
      {"rectangle one pixel high: all border, in the pen",
       [](Canvas& c) {
         c.penColour = {255, 0, 0};
         // A rectangle with height 1 has no inside, so it becomes a filled rect in the pen colour,
         // on pixel edges instead of centres.
         c.Rectangle(2, 3, 12, 4);
       },
       "rect",
       {{"x", "2"}, {"y", "3"}, {"width", "10"}, {"height", "1"}, {"fill", "#ff0000"}}},
      {"ellipse: the plots' dot of 4 x 4 centred on its point",
       [](Canvas& c) { c.Ellipse(8, 18, 12, 22); },
       "ellipse",
       {{"cx", "10"}, {"cy", "20"}, {"rx", "1.5"}, {"ry", "1.5"}}},
      {"dotted line from pixel centre to pixel centre",
       [](Canvas& c) {
         c.penStyle = PenStyle::Dot;
         c.MoveTo(0, 5);
         c.LineTo(10, 5);
       },
       "path",
       {{"d", "M0.5 5.5 L10.5 5.5"}, {"stroke-dasharray", "1 1"}, {"fill", "none"}}},
      {"dash-dot line",
       [](Canvas& c) {
         // The dash arrays follow the raster pen patterns: 6 on, 3 off, 1 on, 3 off.
         c.penStyle = PenStyle::DashDot;
         c.MoveTo(3, 0);
         c.LineTo(3, 9);
       },
       "path",
       {{"stroke-dasharray", "6 3 1 3"}}},
      {"dashed line",
       [](Canvas& c) {
         c.penStyle = PenStyle::Dash;
         c.MoveTo(0, 2);
         c.LineTo(20, 12);
       },
       "path",
       {{"stroke-dasharray", "6 4"}}},
      {"a region moves everything by its corner",
       [](Canvas& c) {
         // The region's corner (100, 50) is added to every coordinate: cx 10 + 100 = 110, cy 20 +
         // 50 = 70.
         RegionCanvas r(c, 100, 50, 20, 20);
         r.Ellipse(8, 18, 12, 22);
       },
       "ellipse",
       {{"cx", "110"}, {"cy", "70"}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A new canvas for each case, so the case's shape is the only element.
    SvgCanvas c(40, 30);
    k.draw(c);
    const auto drawn = Drawn(c);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].name, k.element);
    for (const auto& [name, value] : k.attributes) EXPECT_EQ(drawn[0].attributes.at(name), value) << name;
  }
}

TEST(SvgCanvas, LinesThatContinueOneAnotherInOnePenAreOnePath) {
  SvgCanvas c(100, 100);
  c.MoveTo(0, 0);
  c.LineTo(10, 10);
  c.LineTo(20, 5);
  // A line to the current point covers no pixel, so it adds nothing to the path.
  c.LineTo(20, 5);  // no pixel: nothing
  c.penColour = {0, 0, 255};
  // A change of pen ends the path. The new path starts from the current point (20, 5).
  c.LineTo(30, 5);  // another pen: a new path from the same point
  c.MoveTo(50, 50);
  c.LineTo(60, 50);  // a jump: a new path
  const auto drawn = Drawn(c);
  ASSERT_EQ(drawn.size(), 3u);
  // Each point gets + 0.5 to reach its pixel centre.
  EXPECT_EQ(drawn[0].attributes.at("d"), "M0.5 0.5 L10.5 10.5 L20.5 5.5");
  EXPECT_EQ(drawn[0].attributes.at("stroke"), "#000000");
  EXPECT_EQ(drawn[1].attributes.at("d"), "M20.5 5.5 L30.5 5.5");
  EXPECT_EQ(drawn[1].attributes.at("stroke"), "#0000ff");
  EXPECT_EQ(drawn[2].attributes.at("d"), "M50.5 50.5 L60.5 50.5");
}

// Shapes drawn under one clip go into one group cut at the clip's pixels, inside which
// lines still continue one another; a region's clip is moved by its corner, and shapes
// drawn on the canvas itself are not cut.
TEST(SvgCanvas, ShapesUnderOneClipAreOneClippedGroup) {
  SvgCanvas c(100, 100);
  // The clip is given in the region's coordinates and becomes the rect at x 20, y 10 in the
  // document.
  RegionCanvas plot(c, 20, 10, 50, 40);
  plot.ClipTo(PixelArea{0, 0, 50, 40});
  plot.MoveTo(0, 0);
  plot.LineTo(60, -5);  // past the region's top right
  plot.LineTo(10, 30);
  plot.Ellipse(45, 35, 55, 45);
  // Drawing on the canvas itself closes the open group. The next clipped shape then opens a new
  // group, clip2, even though the clip is the same.
  c.TextOut(0, 60, "label");
  plot.Rectangle(1, 1, 3, 3);
  const auto drawn = Drawn(c);  // well-formed: the last group is closed with the document
  std::vector<std::string> names;
  for (const XmlElement& e : drawn) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"clipPath", "rect", "g", "path", "ellipse", "rect", "text", "clipPath",
                                             "rect", "g", "rect"}));
  ASSERT_EQ(names.size(), 11u);
  EXPECT_EQ(drawn[0].attributes.at("id"), "clip1");
  for (const auto& [name, value] :
       std::map<std::string, std::string>{{"x", "20"}, {"y", "10"}, {"width", "50"}, {"height", "40"}}) {
    EXPECT_EQ(drawn[1].attributes.at(name), value) << name;
  }
  EXPECT_EQ(drawn[2].attributes.at("clip-path"), "url(#clip1)");
  ASSERT_EQ(drawn[2].children.size(), 2u);  // the path and the ellipse; the label is outside
  // The region's corner (20, 10) is added before the + 0.5. The point (60, -5) past the region is
  // kept in the path, and the group's clip cuts it.
  EXPECT_EQ(drawn[3].attributes.at("d"), "M20.5 10.5 L80.5 5.5 L30.5 40.5");
  EXPECT_EQ(drawn[9].attributes.at("clip-path"), "url(#clip2)");
  // The region gives the canvas its own clip back after each shape.
  EXPECT_FALSE(c.Clip());
}

TEST(SvgCanvas, TextOnItsBoxAnyBytesStillWellFormed) {
  SvgCanvas c(200, 200);
  c.brushColour = {240, 240, 240};
  c.font = Font{"Arial", 20, true, Rgb{255, 0, 0}, 0};
  // The brush colour draws a box behind the text. \x01, \xff and the lone \xc2 each become U+FFFD,
  // since a control character is not allowed in XML either.
  c.TextOut(10, 20, "a<b & \"c\"\x01\xff\xc2");
  c.font.rotation = 90;
  c.TextOut(0, 150, "Log ( t )");
  const auto drawn = Drawn(c);
  ASSERT_EQ(drawn.size(), 5u);  // rect, text; g holding rect, text
  EXPECT_EQ(drawn[0].name, "rect");
  EXPECT_EQ(drawn[0].attributes.at("fill"), "#f0f0f0");
  EXPECT_EQ(drawn[0].Number("x"), 10);
  EXPECT_EQ(drawn[0].Number("y"), 20);
  EXPECT_EQ(drawn[1].name, "text");
  std::string replaced;
  AppendUtf8(replaced, 0xfffd);
  EXPECT_EQ(drawn[1].text, "a<b & \"c\"" + replaced + replaced + replaced);
  EXPECT_EQ(drawn[1].attributes.at("fill"), "#ff0000");
  EXPECT_EQ(drawn[1].attributes.at("font-weight"), "bold");
  EXPECT_EQ(drawn[1].attributes.at("font-size"), "20");
  // The text's y is a baseline, so it falls inside the box and not at the box's top.
  EXPECT_GT(drawn[1].Number("y"), 20);  // a baseline under the box's top
  EXPECT_LT(drawn[1].Number("y"), 20 + drawn[0].Number("height"));
  EXPECT_EQ(drawn[2].name, "g");
  // The rotated text and its box sit in a group turned about the text point (0, 150), with the
  // sign of the angle flipped.
  EXPECT_EQ(drawn[2].attributes.at("transform"), "rotate(-90 0 150)");
  EXPECT_EQ(drawn[4].text, "Log ( t )");
}

TEST(SvgCanvas, DocumentHasTheSurfaceSize) {
  SvgCanvas c(480, 720);
  std::string error;
  const auto root = testing::ParseXml(c.Document(), error);
  ASSERT_TRUE(root) << error;
  EXPECT_EQ(root->attributes.at("xmlns"), "http://www.w3.org/2000/svg");
  EXPECT_EQ(root->attributes.at("width"), "480");
  EXPECT_EQ(root->attributes.at("height"), "720");
  EXPECT_EQ(root->attributes.at("viewBox"), "0 0 480 720");
}

// A title and a description stand first, as readers of an embedded drawing look for them.
TEST(SvgCanvas, TitleAndDescriptionLeadTheDocument) {
  SvgCanvas c(100, 100);
  c.Rectangle(1, 1, 10, 10);
  // Describe is called after a shape, yet its elements must still come before it.
  c.Describe("n < 2 & t", "one \"line\"\xff");
  std::string error;
  const auto root = testing::ParseXml(c.Document(), error);
  ASSERT_TRUE(root) << error;
  ASSERT_EQ(root->children.size(), 3u);
  EXPECT_EQ(root->children[0].name, "title");
  EXPECT_EQ(root->children[0].text, "n < 2 & t");
  EXPECT_EQ(root->children[1].name, "desc");
  std::string replaced;
  AppendUtf8(replaced, 0xfffd);
  EXPECT_EQ(root->children[1].text, "one \"line\"" + replaced);
  EXPECT_EQ(root->children[2].name, "rect");

  SvgCanvas plain(100, 100);  // none unless asked for
  const auto bare = testing::ParseXml(plain.Document(), error);
  ASSERT_TRUE(bare) << error;
  EXPECT_TRUE(bare->children.empty());
}

// NextUtf8 returns the code point, the length in bytes and validity. An invalid byte comes back
// alone, with length 1 and its own value, so decoding steps past it one byte at a time. Overlong
// forms, surrogates and code points above U+10FFFF (\xf4\x90...) are split this way.
TEST(Utf8, WellFormedSequencesAndInvalidBytes) {
  struct Case {
    std::string_view bytes;
    std::vector<Utf8Unit> units;
  };
  const Case cases[] = {
      {"a", {{'a', 1, true}}},
      {"\xc3\xa9", {{0xe9, 2, true}}},
      {"\xc2\x85", {{0x85, 2, true}}},  // a C1 control is well-formed UTF-8
      {"\xe2\x80\xae", {{0x202e, 3, true}}},
      {"\xf0\x9f\x98\x80", {{0x1f600, 4, true}}},
      {"\xc0\xaf", {{0xc0, 1, false}, {0xaf, 1, false}}},               // overlong
      {"\xe0\x80\xaf", {{0xe0, 1, false}, {0x80, 1, false}, {0xaf, 1, false}}},  // overlong
      {"\xed\xa0\x80", {{0xed, 1, false}, {0xa0, 1, false}, {0x80, 1, false}}},  // surrogate
      {"\xf4\x90\x80\x80", {{0xf4, 1, false}, {0x90, 1, false}, {0x80, 1, false}, {0x80, 1, false}}},
      {"\xe2\x82", {{0xe2, 1, false}, {0x82, 1, false}}},  // cut short
      {"\x9b", {{0x9b, 1, false}}},                        // a C1 byte on its own
  };
  for (const Case& c : cases) {
    std::vector<Utf8Unit> units;
    for (std::size_t i = 0; i < c.bytes.size(); i += units.back().length) units.push_back(NextUtf8(c.bytes, i));
    ASSERT_EQ(units.size(), c.units.size()) << c.bytes;
    for (std::size_t i = 0; i < units.size(); ++i) {
      EXPECT_EQ(units[i].codePoint, c.units[i].codePoint) << c.bytes << " unit " << i;
      EXPECT_EQ(units[i].length, c.units[i].length);
      EXPECT_EQ(units[i].valid, c.units[i].valid);
    }
    // Only fully valid input must re-encode to the same bytes.
    if (std::all_of(units.begin(), units.end(), [](const Utf8Unit& u) { return u.valid; })) {
      std::string again;
      for (const Utf8Unit& u : units) AppendUtf8(again, u.codePoint);
      EXPECT_EQ(again, c.bytes);
    }
  }
}

}  // namespace
}  // namespace polycryst::toolkit
