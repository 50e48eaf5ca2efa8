// The clip of a canvas on the raster backend: a region of a larger picture, clipped to
// its area, is the surface of its size the window's plot is drawn on.

#include "toolkit/picture_canvas.hpp"

#include <gtest/gtest.h>

#include <string>

#include "toolkit/picture.hpp"
#include "toolkit/region_canvas.hpp"

namespace polycryst::toolkit {
namespace {

// Shapes that leave a 30 x 20 surface on every side.
void DrawAcrossTheEdges(Canvas& c) {
  c.penColour = {255, 0, 0};
  c.brushColour = {0, 0, 255};
  c.MoveTo(-5, 3);
  c.LineTo(40, 12);
  c.LineTo(12, -9);
  c.penStyle = PenStyle::Dot;
  c.LineTo(3, 30);
  c.Rectangle(20, 10, 36, 26);
  c.Ellipse(-6, -4, 8, 9);
  c.TextOut(25, 2, "cut off");  // a box of the brush colour, wider than what is left
}

TEST(PictureCanvas, ARegionClippedToItsAreaIsASurfaceOfItsSize) {
  Picture alone(30, 20, White);
  PictureCanvas surface(alone);
  DrawAcrossTheEdges(surface);

  Picture figure(60, 50, White);
  PictureCanvas whole(figure);
  RegionCanvas plot(whole, 10, 15, 30, 20);
  plot.ClipTo(PixelArea{0, 0, 30, 20});
  DrawAcrossTheEdges(plot);
  EXPECT_FALSE(whole.Clip());  // the figure's own clip is given back after each shape

  int drawn = 0;
  for (int y = 0; y < figure.Height(); ++y) {
    for (int x = 0; x < figure.Width(); ++x) {
      const bool inside = x >= 10 && x < 40 && y >= 15 && y < 35;
      const Rgb expected = inside ? alone.Pixel(x - 10, y - 15) : White;
      ASSERT_EQ(figure.Pixel(x, y), expected) << "(" << x << ", " << y << ")";
      drawn += figure.Pixel(x, y) != White;
    }
  }
  EXPECT_GT(drawn, 100);

  // Lifted, the clip no longer cuts: the same region now draws past its edges.
  plot.ClipTo(std::nullopt);
  plot.penColour = {0, 160, 0};
  plot.penStyle = PenStyle::Solid;
  plot.MoveTo(-5, 3);
  plot.LineTo(0, 3);
  EXPECT_EQ(figure.Pixel(5, 18), plot.penColour);
}

// Each pen style's pixels along a line, its end point left out.
TEST(PictureCanvas, LinesFollowThePenPattern) {
  struct Case {
    PenStyle style;
    std::string expected;
  };
  const Case cases[] = {
      {PenStyle::Solid, "#####################."},
      {PenStyle::Dot, "#.#.#.#.#.#.#.#.#.#.#."},
      {PenStyle::DashDot, "######...#...######..."},
      {PenStyle::Dash, "######....######....#."},
  };
  for (const Case& k : cases) {
    Picture picture(22, 3, White);
    PictureCanvas c(picture);
    c.penStyle = k.style;
    c.MoveTo(0, 1);
    c.LineTo(21, 1);
    std::string row;
    for (int x = 0; x < 22; ++x) row += picture.Pixel(x, 1) == White ? '.' : '#';
    EXPECT_EQ(row, k.expected) << static_cast<int>(k.style);
  }
}

}  // namespace
}  // namespace polycryst::toolkit
