#pragma once
// A part of another canvas used as a canvas of its own: a width x height surface whose
// origin is the point (left, top) of the target. What is drawn here lands there, in this
// canvas's pen, brush and font, so that code drawing one surface can be placed inside a
// larger one (a plot inside a figure with labels around it). Beyond what the target
// clips it clips only to its own clip, which narrows the target's while a shape passes:
// set to the region's area, it cuts the drawing at the region's edges as a surface of
// that size does.

#include "toolkit/canvas.hpp"

namespace polycryst::toolkit {

class RegionCanvas final : public Canvas {
 public:
  RegionCanvas(Canvas& target, int left, int top, int width, int height)
      : target_(target), left_(left), top_(top), width_(width), height_(height) {}

  void Rectangle(int x1, int y1, int x2, int y2) override {
    Pass([&](Canvas& t) { t.Rectangle(x1 + left_, y1 + top_, x2 + left_, y2 + top_); });
  }
  void Ellipse(int x1, int y1, int x2, int y2) override {
    Pass([&](Canvas& t) { t.Ellipse(x1 + left_, y1 + top_, x2 + left_, y2 + top_); });
  }
  void TextOut(int x, int y, std::string_view text) override {
    Pass([&](Canvas& t) { t.TextOut(x + left_, y + top_, text); });
  }
  int Width() const override { return width_; }
  int Height() const override { return height_; }

 protected:
  void Line(int x0, int y0, int x1, int y1) override {
    Pass([&](Canvas& t) {
      t.MoveTo(x0 + left_, y0 + top_);
      t.LineTo(x1 + left_, y1 + top_);
    });
  }

 private:
  template <class Draw>
  void Pass(Draw draw) {
    target_.penColour = penColour;
    target_.penStyle = penStyle;
    target_.brushColour = brushColour;
    target_.font = font;
    const std::optional<PixelArea> outer = target_.Clip();
    if (Clip()) {
      const PixelArea inner{Clip()->x1 + left_, Clip()->y1 + top_, Clip()->x2 + left_, Clip()->y2 + top_};
      target_.ClipTo(outer ? Overlap(*outer, inner) : inner);
    }
    draw(target_);
    target_.ClipTo(outer);
  }

  Canvas& target_;
  int left_;
  int top_;
  int width_;
  int height_;
};

}  // namespace polycryst::toolkit
