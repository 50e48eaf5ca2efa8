#pragma once
// A canvas that writes an SVG document: what is drawn on a window's surface, as a file
// that browsers and drawing programs open and that scales without blur.
//
// One canvas pixel is one SVG unit, pixel (x, y) the unit square from (x, y) to
// (x + 1, y + 1), so that each shape covers the pixels Canvas says it covers:
//   Rectangle  a <rect> whose one-unit stroke runs through the centres of its border pixels
//   Ellipse    an <ellipse> centred on its area, its stroke through the border pixels
//   lines      a <path> from pixel centre to pixel centre; lines that continue one another
//              in the same pen are one path, so that a curve of a thousand steps is one
//              element and its dash pattern runs on along it
//   TextOut    a <rect> of the brush under a <text> in the font's face, pixel size, weight
//              and colour; the box is as large as EstimatedTextWidth says, the glyphs are
//              the viewer's; a font rotated by 90 degrees turns both about (x, y)
// Pen styles are dash patterns: dot 1 on 1 off, dash-dot 6 3 1 3, dash 6 4. What lies
// outside the surface is clipped by the document's viewport; what is drawn while the
// canvas has a clip goes into a <g> clipped to it by a <clipPath> of its pixels, one
// group for each run of shapes under one clip. Text that is not UTF-8, or holds
// characters XML does not allow, is written with U+FFFD in their place.

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/canvas.hpp"

namespace polycryst::toolkit {

class SvgCanvas final : public Canvas {
 public:
  SvgCanvas(int width, int height);

  void Rectangle(int x1, int y1, int x2, int y2) override;
  void Ellipse(int x1, int y1, int x2, int y2) override;
  void TextOut(int x, int y, std::string_view text) override;
  int Width() const override { return width_; }
  int Height() const override { return height_; }

  // A title and a description for readers that do not see the drawing (screen readers,
  // a page that embeds it): the document's <title> and <desc>, ahead of the drawing.
  // None when both are empty.
  void Describe(std::string title, std::string description);

  // The whole document as drawn so far: a standalone SVG 1.1 file in UTF-8.
  std::string Document();

 protected:
  void Line(int x0, int y0, int x1, int y1) override;

 private:
  void EndPath();
  void FollowClip();

  int width_;
  int height_;
  std::string body_;
  std::string title_;
  std::string description_;
  std::optional<PixelArea> groupClip_;  // of the group open in body_, if one is
  int clipPaths_ = 0;                   // written so far, for their ids
  // The path being drawn: continued while the next line starts where it ends, in its pen.
  bool pathOpen_ = false;
  int pathX_ = 0;
  int pathY_ = 0;
  Rgb pathColour_;
  PenStyle pathStyle_ = PenStyle::Solid;
};

}  // namespace polycryst::toolkit
