/*
 * Draws Canvas shapes into a Picture, each shape clipped to Drawable() taken once at its start:
 * Plot and FillSpan clip, Line and Ellipse take pixels from the shared rasterisers, Rectangle
 * fills then outlines, TextOut fills a box.
 */
#include "toolkit/picture_canvas.hpp"

#include <algorithm>

namespace polycryst::toolkit {

void PictureCanvas::Plot(const PixelArea& area, int x, int y, Rgb c) {
  if (area.Contains(x, y)) picture_.SetPixel(x, y, c);
}

// x1 is inclusive and clamped to area.x2 - 1; a row outside the area draws nothing.
void PictureCanvas::FillSpan(const PixelArea& area, int x0, int x1, int y, Rgb c) {
  if (y < area.y1 || y >= area.y2) return;
  x0 = std::max(x0, area.x1);
  x1 = std::min(x1, area.x2 - 1);
  for (int x = x0; x <= x1; ++x) picture_.SetPixel(x, y, c);
}

void PictureCanvas::Line(int x0, int y0, int x1, int y1) {
  const PixelArea area = Drawable();
  const Rgb c = penColour;
  const PenStyle style = penStyle;
  ForEachLinePixel(x0, y0, x1, y1, [&](int x, int y, int i) {
    // i counts pixels along the whole line, so the dash pattern holds even where clipping drops
    // pixels.
    if (PenPatternOn(style, i)) Plot(area, x, y, c);
  });
}

void PictureCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  // x2 and y2 are exclusive: (2, 3, 5, 6) fills columns 2..4 of rows 3..5, then the pen overwrites
  // rows 3 and 5 and columns 2 and 4.
  if (x2 - x1 < 1 || y2 - y1 < 1) return;
  const PixelArea area = Drawable();
  for (int y = y1; y < y2; ++y) FillSpan(area, x1, x2 - 1, y, brushColour);
  FillSpan(area, x1, x2 - 1, y1, penColour);
  FillSpan(area, x1, x2 - 1, y2 - 1, penColour);
  for (int y = y1; y < y2; ++y) {
    Plot(area, x1, y, penColour);
    Plot(area, x2 - 1, y, penColour);
  }
}

void PictureCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  if (x2 - x1 < 1 || y2 - y1 < 1) return;
  const PixelArea area = Drawable();
  ForEachEllipsePixel(x1, y1, x2, y2,
                      [&](int x, int y, bool edge) { Plot(area, x, y, edge ? penColour : brushColour); });
}

void PictureCanvas::TextOut(int x, int y, std::string_view text) {
  // No glyphs here: the text's box, at a nominal half-height advance per character.
  const int w = static_cast<int>(text.size()) * std::max(font.height / 2, 1);
  const PixelArea area = Drawable();
  for (int row = y; row < y + font.height; ++row) FillSpan(area, x, x + w - 1, row, brushColour);
}

}  // namespace polycryst::toolkit
