// QtCanvas against the drawing rules of Canvas, read back from the pixels of a QImage,
// and against PictureCanvas, which must give the same pixels for lines and rectangles.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <functional>
#include <string>

#include "toolkit/picture.hpp"
#include "toolkit/picture_canvas.hpp"
#include "toolkit/qt/qt_canvas.hpp"

namespace polycryst::toolkit {
namespace {

// Pen, brush and background colours all differ from one another, so the colour read back from a
// pixel tells which of them painted it.
constexpr Rgb Red{255, 0, 0};
constexpr Rgb Blue{0, 0, 255};
constexpr Rgb Green{0, 160, 0};

using Drawing = std::function<void(Canvas&)>;

// A white image of imageW x imageH with a canvas of w x h over its top-left corner.
QImage DrawQt(int w, int h, const Drawing& draw, int imageW = 0, int imageH = 0) {
  // A zero imageW or imageH falls back to the canvas size, so most tests get an image exactly as
  // large as the canvas; NothingReachesBeyondTheSurface passes 30 x 30 to leave a margin around a
  // 10 x 10 canvas, and that margin must stay white.
  QImage image(imageW > 0 ? imageW : w, imageH > 0 ? imageH : h, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  // The canvas is told w x h rather than the image size, which is how its surface can be smaller
  // than the image it paints on.
  qt::QtCanvas canvas(painter, w, h);
  draw(canvas);
  return image;
}

// The same drawing on a PictureCanvas over a white Picture of the same size gives the reference
// pixels that QtCanvas must match.
Picture DrawPicture(int w, int h, const Drawing& draw) {
  Picture picture(w, h, White);
  PictureCanvas canvas(picture);
  draw(canvas);
  return picture;
}

Rgb At(const QImage& image, int x, int y) {
  // RGB32 pixels carry an unused alpha byte; taking only red, green and blue lets the result
  // compare directly with Rgb constants and Picture pixels.
  const QRgb p = image.pixel(x, y);
  return {static_cast<std::uint8_t>(qRed(p)), static_cast<std::uint8_t>(qGreen(p)), static_cast<std::uint8_t>(qBlue(p))};
}

// The first pixel where the two differ, or "" when they are equal.
std::string Difference(const QImage& image, const Picture& picture) {
  // Sizes are compared first because the loops below index the image by the picture's dimensions.
  if (image.width() != picture.Width() || image.height() != picture.Height()) return "sizes differ";
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      // The scan goes row by row, so the difference reported is the topmost one and, within that
      // row, the leftmost.
      if (At(image, x, y) != picture.Pixel(x, y)) return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  }
  return "";
}

// A row of pixels as '#' (pen) and '.' (untouched).
std::string Row(const QImage& image, int y, int from, int to) {
  std::string row;
  // Every non-white pixel counts as pen, so the pattern string does not depend on the pen colour.
  for (int x = from; x < to; ++x) row += At(image, x, y) == White ? '.' : '#';
  return row;
}

TEST(QtCanvas, RectangleFillsWithTheBrushAndOutlinesInsideItsArea) {
  const QImage image = DrawQt(12, 12, [](Canvas& c) {
    c.penColour = Red;
    c.brushColour = Blue;
    c.Rectangle(2, 3, 7, 9);
  });
  struct Case {
    int x, y;
    Rgb expected;
  };
  // With corners 2,3 and 7,9 the outline covers x 2..6 and y 3..8: the right and bottom
  // coordinates are left out, so (7,3) and (2,9) stay white, while inner points such as (3,4) and
  // (5,7) take the brush.
  for (const Case& k : {Case{2, 3, Red}, Case{6, 3, Red}, Case{2, 8, Red}, Case{6, 8, Red}, Case{4, 3, Red},
                        Case{2, 5, Red}, Case{3, 4, Blue}, Case{5, 7, Blue}, Case{7, 3, White}, Case{2, 9, White},
                        Case{1, 5, White}, Case{4, 2, White}}) {
    EXPECT_EQ(At(image, k.x, k.y), k.expected) << "(" << k.x << ", " << k.y << ")";
  }
}

TEST(QtCanvas, EmptyRectangleDrawsNothing) {
  for (const auto& box : {QRect(5, 5, 0, 4), QRect(5, 5, 4, 0)}) {
    // Each box has its two corners on the same column or the same row, so neither pen nor brush
    // may touch the image.
    const QImage image = DrawQt(12, 12, [&](Canvas& c) { c.Rectangle(box.x(), box.y(), box.x() + box.width(), box.y() + box.height()); });
    QImage white(12, 12, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(image, white) << box.width() << " x " << box.height();
  }
}

TEST(QtCanvas, LineLeavesOutItsEndPointAndFollowsThePenPattern) {
  struct Case {
    PenStyle style;
    int length;
    std::string expected;
  };
  // Each string covers x = 1 through 1 + length, and its last character is the end point, which
  // stays '.'. Dash-dot repeats every 13 pixels as 6 on, 3 off, 1 on, 3 off, so 27 pixels give two
  // full periods and one more lit pixel.
  const Case cases[] = {
      {PenStyle::Solid, 5, "#####."},
      {PenStyle::Dot, 9, "#.#.#.#.#."},
      {PenStyle::DashDot, 27, "######...#...######...#...#."},
  };
  for (const Case& k : cases) {
    const QImage image = DrawQt(32, 3, [&](Canvas& c) {
      c.penStyle = k.style;
      c.MoveTo(1, 1);
      c.LineTo(1 + k.length, 1);
    });
    // Row 0 must stay untouched, which shows the horizontal line is one pixel thick.
    EXPECT_EQ(Row(image, 1, 1, 2 + k.length), k.expected) << k.length;
    EXPECT_EQ(Row(image, 0, 0, 32), std::string(32, '.'));
  }
}

TEST(QtCanvas, LinesRectanglesAndEllipsesEqualPictureCanvasPixelForPixel) {
  struct Case {
    const char* what;
    Drawing draw;
  };
  const auto line = [](int x0, int y0, int x1, int y1, PenStyle style = PenStyle::Solid) {
    return [=](Canvas& c) {
      c.penColour = Red;
      c.penStyle = style;
      c.MoveTo(x0, y0);
      c.LineTo(x1, y1);
    };
  };
  // A rectangle or an ellipse with pen and brush colours, over the box x1, y1 .. x2, y2.
  const auto shape = [](bool ellipse, Rgb pen, Rgb brush, int x1, int y1, int x2, int y2) {
    return [=](Canvas& c) {
      c.penColour = pen;
      c.brushColour = brush;
      if (ellipse) {
        c.Ellipse(x1, y1, x2, y2);
      } else {
        c.Rectangle(x1, y1, x2, y2);
      }
    };
  };
  constexpr bool Rect = false, Oval = true;
  const Case cases[] = {
      {"shallow", line(1, 2, 17, 9)},
      {"steep", line(3, 1, 8, 18)},
      {"backwards", line(18, 17, 2, 4)},
      {"diagonal", line(0, 19, 19, 0)},
      {"dotted", line(0, 5, 19, 14, PenStyle::Dot)},
      {"dash-dot", line(19, 1, 0, 18, PenStyle::DashDot)},
      {"leaving the surface", line(-7, -3, 25, 12)},
      {"outside the surface", line(-5, -5, 30, -1)},
      {"one pixel", line(4, 4, 5, 4)},
      {"no pixel", line(4, 4, 4, 4)},
      {"rectangle", shape(Rect, Red, Blue, 3, 2, 15, 11)},
      {"rectangle with swapped corners", shape(Rect, Red, Blue, 15, 11, 3, 2)},
      {"rectangle over the edges", shape(Rect, Red, Green, -4, 12, 26, 25)},
      {"dot", shape(Oval, Red, Blue, 5, 5, 9, 9)},  // the plots' dots and peak marks
      {"ellipse", shape(Oval, Red, Green, 2, 3, 17, 12)},
      {"ellipse over the edge", shape(Oval, Blue, Red, -6, 12, 9, 27)},
      {"a polyline", [](Canvas& c) {
         c.penColour = Blue;
         c.MoveTo(0, 10);
         // y = 10 + ((x / 2) % 3) * 3 - 3 zigzags: x = 2 gives 10, x = 4 gives 13, x = 6 gives 7,
         // and the pattern then repeats.
         for (int x = 2; x <= 20; x += 2) c.LineTo(x, 10 + ((x / 2) % 3) * 3 - 3);
       }},
      {"clipped, then the clip lifted", [&](Canvas& c) {
         // Drawing happens inside the clip, and then ClipTo(std::nullopt) lifts it; the final
         // dotted line crosses the whole surface, so both canvases must drop the clip in the same
         // way.
         c.ClipTo(PixelArea{4, 3, 14, 12});
         line(0, 0, 19, 19)(c);
         shape(Rect, Red, Blue, 10, 8, 18, 17)(c);
         shape(Oval, Blue, Green, 1, 1, 8, 9)(c);
         c.ClipTo(std::nullopt);
         line(0, 19, 19, 0, PenStyle::Dot)(c);
       }},
  };
  for (const Case& k : cases) {
    // An empty string means every pixel matched; k.what names the case that failed.
    EXPECT_EQ(Difference(DrawQt(20, 20, k.draw), DrawPicture(20, 20, k.draw)), "") << k.what;
  }
}

TEST(QtCanvas, EllipseStaysInsideItsBox) {
  const QImage image = DrawQt(16, 14, [](Canvas& c) {
    c.penColour = Red;
    c.brushColour = Blue;
    // The box is 2..12 by 2..10 with its right and bottom edges left out, so the outline should
    // reach x = 2 and x = 11 and y = 2 and y = 9, and nothing beyond them.
    c.Ellipse(2, 2, 12, 10);
  });
  bool top = false, bottom = false, left = false, right = false;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const bool inside = x >= 2 && x < 12 && y >= 2 && y < 10;
      if (!inside) {
        EXPECT_EQ(At(image, x, y), White) << "(" << x << ", " << y << ")";
        continue;
      }
      const bool pen = At(image, x, y) == Red;
      // Each flag is set once some red pixel lies on that edge row or column of the box.
      top |= pen && y == 2;
      bottom |= pen && y == 9;
      left |= pen && x == 2;
      right |= pen && x == 11;
    }
  }
  EXPECT_TRUE(top && bottom && left && right) << "the outline touches all four sides of the box";
  // (7, 6) is near the middle of the box, so it must be filled with the brush.
  EXPECT_EQ(At(image, 7, 6), Blue);
}

TEST(QtCanvas, TextSitsOnABrushBoxFromItsCorner) {
  struct Case {
    int rotation;
    const char* what;
  };
  for (const Case& k : {Case{0, "across"}, Case{90, "upwards"}}) {
    Font font;
    font.height = 14;
    font.rotation = k.rotation;
    const QFontMetrics metrics(qt::ToQFont(font));
    // The text's length along its baseline and its thickness across it come from the same Qt font
    // that QtCanvas uses.
    const int length = metrics.horizontalAdvance("Hig");
    const int thickness = metrics.height();
    const int x = 6;
    // Upward text rises from its corner, so y is placed length pixels lower; that keeps the top of
    // the box at 5 in both cases.
    const int y = k.rotation == 0 ? 5 : 5 + length;
    // Across: x..x+length by y..y+thickness; upwards: x..x+thickness by y-length..y.
    const QRect box = k.rotation == 0 ? QRect(x, y, length, thickness) : QRect(x, y - length, thickness, length);

    // The image extends 6 pixels beyond the box on the right and at the bottom, which gives the
    // outside check some white pixels to inspect.
    const QImage image = DrawQt(box.right() + 6, box.bottom() + 6, [&](Canvas& c) {
      c.brushColour = Green;
      c.font = font;
      c.TextOut(x, y, "Hig");
    });
    int ink = 0;
    for (int py = 0; py < image.height(); ++py) {
      for (int px = 0; px < image.width(); ++px) {
        const Rgb p = At(image, px, py);
        if (!box.contains(px, py)) {
          // Outside the box nothing may be painted; inside it, every pixel that is not brush green
          // counts as ink.
          ASSERT_EQ(p, White) << k.what << " (" << px << ", " << py << ")";
        } else if (p != Green) {
          ++ink;
        }
      }
    }
    // More than 10 ink pixels shows that the glyphs themselves were drawn, not only the brush box.
    EXPECT_GT(ink, 10) << k.what;
    // The box's top row is green all along its length: the brush fills right up to the edge the
    // text starts from.
    for (int px = box.left(); px <= box.right(); ++px) {
      EXPECT_EQ(At(image, px, box.top()), Green) << k.what << ": the box is filled to its edge";
    }
  }
}

TEST(QtCanvas, NothingReachesBeyondTheSurface) {
  // A 10 x 10 surface over a larger image: whatever is drawn, the rest stays white.
  const QImage image = DrawQt(
      10, 10,
      [](Canvas& c) {
        c.penColour = Red;
        c.brushColour = Blue;
        // Coordinates far outside the 10 x 10 surface, including a rectangle a million pixels
        // wide, test clipping at extreme values rather than near the edge.
        c.Rectangle(-1000000, -5, 1000000, 30);
        c.Ellipse(5, 5, 40, 40);
        c.MoveTo(-100000, 15);
        c.LineTo(100000, 3);
        c.TextOut(8, 8, "clipped text");
        c.font.rotation = 90;
        c.TextOut(-3, 200, "upwards");
      },
      30, 30);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 30; ++x) {
      if (x >= 10 || y >= 10) {
        ASSERT_EQ(At(image, x, y), White) << "(" << x << ", " << y << ")";
      }
    }
  }
  // (0, 0) lies inside the huge rectangle, so the fill does reach the surface itself.
  EXPECT_EQ(At(image, 0, 0), Blue) << "the surface itself is drawn on";
}

}  // namespace
}  // namespace polycryst::toolkit
