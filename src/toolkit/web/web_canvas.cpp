/*
 * Rasterises lines, rectangles and ellipses into a buffer of pixel runs, four ints each, which go
 * to the page through pcw_js_fill_runs. The buffer is sent when it fills, before any text and when
 * the canvas is destroyed. Each shape reads Drawable() once and clips every run it adds to that
 * area. Text goes straight to the page with the brush, the font and the clip.
 */
#include "toolkit/web/web_canvas.hpp"

#include <algorithm>
#include <string>

#include "toolkit/web/web_bridge.hpp"

namespace polycryst::toolkit::web {

namespace {

// Packs a colour as 0xRRGGBB; for example {255, 128, 0} gives 0xFF8000.
std::int32_t Packed(Rgb c) { return (c.r << 16) | (c.g << 8) | c.b; }

}  // namespace

WebCanvas::WebCanvas(int element, int width, int height) : element_(element), width_(width), height_(height) {
  runs_.reserve(4096);
  pcw_js_begin_paint(element_);
}

WebCanvas::~WebCanvas() { Flush(); }

void WebCanvas::Span(const PixelArea& area, int x, int y, int n, Rgb colour) {
  // A row outside the area or an empty run adds nothing. Otherwise the run is cut at both ends: x
  // 5, n 10 against x1 8 and x2 20 gives x0 8 and a run of 7.
  if (y < area.y1 || y >= area.y2 || n <= 0) return;
  const int x0 = std::max(x, area.x1);
  const int x1 = std::min(x + n, area.x2);
  if (x1 <= x0) return;
  runs_.insert(runs_.end(), {x0, y, x1 - x0, Packed(colour)});
  // 4 * 8192 ints is 8192 runs, so the buffer is sent at that size and never grows past it.
  if (runs_.size() >= 4 * 8192) Flush();
}

void WebCanvas::Flush() {
  if (runs_.empty()) return;
  pcw_js_fill_runs(element_, runs_.data(), static_cast<int>(runs_.size() / 4));
  runs_.clear();
}

void WebCanvas::Line(int x0, int y0, int x1, int y1) {
  const PixelArea area = Drawable();
  const PenStyle style = penStyle;
  const Rgb colour = penColour;
  ForEachLinePixel(x0, y0, x1, y1, [&](int x, int y, int i) {
    if (PenPatternOn(style, i)) Span(area, x, y, 1, colour);
  });
}

void WebCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  const int w = x2 - x1;
  if (w < 1 || y2 - y1 < 1) return;
  const PixelArea area = Drawable();
  // The brush fills every row first, then the pen overwrites the top and bottom rows and the left
  // and right columns, so x2 and y2 are exclusive and the border lies inside them.
  for (int y = y1; y < y2; ++y) Span(area, x1, y, w, brushColour);
  Span(area, x1, y1, w, penColour);
  Span(area, x1, y2 - 1, w, penColour);
  for (int y = y1; y < y2; ++y) {
    Span(area, x1, y, 1, penColour);
    Span(area, x2 - 1, y, 1, penColour);
  }
}

void WebCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  if (x2 - x1 < 1 || y2 - y1 < 1) return;
  const PixelArea area = Drawable();
  ForEachEllipsePixel(x1, y1, x2, y2,
                      [&](int x, int y, bool edge) { Span(area, x, y, 1, edge ? penColour : brushColour); });
}

void WebCanvas::TextOut(int x, int y, std::string_view text) {
  Flush();  // what was drawn before lies under the text
  const std::string s(text);
  const PixelArea area = Drawable();
  pcw_js_text_out(element_, x, y, s.c_str(), font.face.c_str(), font.height, font.bold ? 1 : 0, font.rotation,
                  Packed(brushColour), Packed(font.Colour()), area.x1, area.y1, area.x2 - area.x1, area.y2 - area.y1);
}

}  // namespace polycryst::toolkit::web
