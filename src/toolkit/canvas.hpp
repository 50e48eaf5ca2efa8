#pragma once
// Drawing on a surface, as the plots and the live graph do it.
//
//   Rectangle(x1, y1, x2, y2)  fills x1..x2-1 by y1..y2-1 with the brush and outlines
//                              that area with the pen, inside it (one pixel wide);
//   Ellipse(x1, y1, x2, y2)    the ellipse inscribed in the same area, filled and outlined;
//   MoveTo / LineTo            a one-pixel line from the pen position to the point, the
//                              end point itself not drawn; the pen then stands there;
//   TextOut(x, y, text)        text in the font with its top-left corner at (x, y), on a
//                              box of the brush colour; a font rotated by 90 degrees runs
//                              upwards from (x, y), which is then its bottom-left corner.
// Everything is clipped at the surface's edges, and at the canvas's clip while one is
// set: a plot drawn on a part of a larger surface (a report's figure) is cut at its frame
// as the window's plot is cut at the edges of its surface, which has the plot's size.

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/colour.hpp"
#include "toolkit/font.hpp"

namespace polycryst::toolkit {

enum class PenStyle { Solid, Dot, DashDot, Dash };

// The pixels x1..x2-1 by y1..y2-1, as Rectangle names them.
struct PixelArea {
  int x1 = 0;
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;

  bool Contains(int x, int y) const { return x >= x1 && x < x2 && y >= y1 && y < y2; }
  bool operator==(const PixelArea&) const = default;
};

// The pixels in both (none when they do not meet).
PixelArea Overlap(const PixelArea& a, const PixelArea& b);

class Canvas {
 public:
  virtual ~Canvas() = default;

  Rgb penColour = Black;
  PenStyle penStyle = PenStyle::Solid;
  Rgb brushColour = White;
  Font font;

  void MoveTo(int x, int y) {
    penX_ = x;
    penY_ = y;
  }
  void LineTo(int x, int y) {
    Line(penX_, penY_, x, y);
    penX_ = x;
    penY_ = y;
  }

  virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
  virtual void Ellipse(int x1, int y1, int x2, int y2) = 0;
  virtual void TextOut(int x, int y, std::string_view text) = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;

  // Nothing is drawn outside the clip until it is set again, or lifted with std::nullopt.
  void ClipTo(std::optional<PixelArea> clip) { clip_ = clip; }
  const std::optional<PixelArea>& Clip() const { return clip_; }

 protected:
  // From (x0, y0) towards (x1, y1), without (x1, y1).
  virtual void Line(int x0, int y0, int x1, int y1) = 0;

  // The pixels drawing may reach: the surface's, within the clip.
  PixelArea Drawable() const;

 private:
  int penX_ = 0;
  int penY_ = 0;
  std::optional<PixelArea> clip_;
};

// The pixels of a pen style along a line: pixel i of a line is drawn when On(style, i).
// Dots are one on, one off; dash-dot is 6 on, 3 off, 1 on, 3 off; dashes 6 on, 4 off.
bool PenPatternOn(PenStyle style, int i);

// Bresenham's line from (x0, y0) towards (x1, y1), the end point excluded: plot(x, y, i)
// for each pixel, i counting from 0. Every backend rasterises lines with it, so all
// give the same pixels.
template <class Plot>
void ForEachLinePixel(int x0, int y0, int x1, int y1, Plot&& plot) {
  const long long dx = x1 > x0 ? static_cast<long long>(x1) - x0 : static_cast<long long>(x0) - x1;
  const long long dy = y1 > y0 ? static_cast<long long>(y0) - y1 : static_cast<long long>(y1) - y0;  // -|dy|
  const int sx = x0 < x1 ? 1 : -1;
  const int sy = y0 < y1 ? 1 : -1;
  long long err = dx + dy;
  int x = x0;
  int y = y0;
  for (int i = 0; x != x1 || y != y1; ++i) {
    plot(x, y, i);
    const long long e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// The pixels of the ellipse inscribed in x1..x2-1 by y1..y2-1 (x1 < x2, y1 < y2): every
// pixel whose centre lies inside it, plot(x, y, edge) with edge set for those with a
// neighbour outside it, which form the outline. Every backend draws ellipses with it.
template <class Plot>
void ForEachEllipsePixel(int x1, int y1, int x2, int y2, Plot&& plot) {
  const double cx = (x1 + x2) / 2.0;
  const double cy = (y1 + y2) / 2.0;
  const double rx = (x2 - x1) / 2.0;
  const double ry = (y2 - y1) / 2.0;
  const auto inside = [&](int x, int y) {
    const double u = (x + 0.5 - cx) / rx;
    const double v = (y + 0.5 - cy) / ry;
    return u * u + v * v <= 1.0;
  };
  for (int y = y1; y < y2; ++y) {
    for (int x = x1; x < x2; ++x) {
      if (!inside(x, y)) continue;
      plot(x, y, !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1));
    }
  }
}

}  // namespace polycryst::toolkit
