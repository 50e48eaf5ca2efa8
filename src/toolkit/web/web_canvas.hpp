#pragma once
// A canvas for the page's <canvas> elements. Lines, rectangles and ellipses are
// rasterised here with the shared rasterisers, so the page shows the same pixels as
// every other backend; they reach the browser as runs of pixels, filled in batches.
// Text is the browser's, in the font asked for, on a box of the brush colour.

#include <cstdint>
#include <vector>

#include "toolkit/canvas.hpp"

namespace polycryst::toolkit::web {

class WebCanvas final : public Canvas {
 public:
  // Draws on the paint surface with the given element number, width x height pixels.
  WebCanvas(int element, int width, int height);
  ~WebCanvas() override;  // sends what is left
  WebCanvas(const WebCanvas&) = delete;
  WebCanvas& operator=(const WebCanvas&) = delete;

  void Rectangle(int x1, int y1, int x2, int y2) override;
  void Ellipse(int x1, int y1, int x2, int y2) override;
  void TextOut(int x, int y, std::string_view text) override;
  int Width() const override { return width_; }
  int Height() const override { return height_; }

 protected:
  void Line(int x0, int y0, int x1, int y1) override;

 private:
  // A run of n pixels from (x, y) to the right, clipped to area (Drawable(), taken once per shape).
  void Span(const PixelArea& area, int x, int y, int n, Rgb colour);
  void Flush();

  int element_;
  int width_;
  int height_;
  std::vector<std::int32_t> runs_;  // x, y, n, rgb per run
};

}  // namespace polycryst::toolkit::web
