/*
 * Clip areas and the on/off pixel patterns of pen styles, shared by the canvas backends.
 */
#include "toolkit/canvas.hpp"

#include <algorithm>

namespace polycryst::toolkit {

PixelArea Overlap(const PixelArea& a, const PixelArea& b) {
  PixelArea o{std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
  // Areas that only touch or do not meet give the all-zero area.
  if (o.x2 <= o.x1 || o.y2 <= o.y1) return {};
  return o;
}

PixelArea Canvas::Drawable() const {
  const PixelArea surface{0, 0, Width(), Height()};
  return clip_ ? Overlap(surface, *clip_) : surface;
}

bool PenPatternOn(PenStyle style, int i) {
  switch (style) {
    case PenStyle::Solid: return true;
    case PenStyle::Dot: return i % 2 == 0;
    case PenStyle::DashDot: {
      const int phase = i % 13;
      return phase < 6 || phase == 9;
    }
    case PenStyle::Dash: return i % 10 < 6;
  }
  // Reached only for a value outside the enum, which draws solid.
  return true;
}

}  // namespace polycryst::toolkit
