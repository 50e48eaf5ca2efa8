/*
 * Checks the colour functions and BlankFieldImage against fixed RGB values. Each angle case is
 * checked with the plate off and on. The angle cases show how the crossed-polariser weight turns
 * into a grey level or a tint. The blank-field case shows that painting waits until the field has
 * an ImageSize, and then fills the bitmap with the plate's background.
 */
#include "sim/colours.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace polycryst::sim {
namespace {

using toolkit::Rgb;

// Each angle is checked under both plates; angles 0 and pi/2 give weight 0, so both fall on the
// background colour, black off and red on.
TEST(Colours, Spherulite) {
  struct Case {
    double theta;
    Rgb off, on;
  };
  const double pi = Pi;
  for (const Case& c : {
           Case{0.0, {0, 0, 0}, {255, 63, 63}},               // the dark cross: w = 0 is the background
           Case{pi / 4, {255, 255, 255}, {63, 63, 255}},      // w = 1, upper right quadrant: blue
           Case{3 * pi / 4, {255, 255, 255}, {255, 255, 63}},  // w = 1, upper left: yellow
           Case{pi / 2, {0, 0, 0}, {255, 63, 63}},
       }) {
    SCOPED_TRACE(c.theta);
    EXPECT_EQ(SpheruliteColour(c.theta, Plate::Off), c.off);
    EXPECT_EQ(SpheruliteColour(c.theta, Plate::On), c.on);
  }
}

TEST(Colours, HalfWeight) {
  // A weight of 0.5 turns black-to-white into 63 off; with the plate on, angles up to pi/2 take
  // the blue side (159, 63, 159) and angle 2.0 the yellow side (255, 159, 63).
  EXPECT_EQ(WeightColour(0.5, 0.3, Plate::Off), (Rgb{63, 63, 63}));
  EXPECT_EQ(WeightColour(0.5, 0.3, Plate::On), (Rgb{159, 63, 159}));
  EXPECT_EQ(WeightColour(0.5, HalfPi, Plate::On), (Rgb{159, 63, 159}));  // pi/2 itself still turns blue
  EXPECT_EQ(WeightColour(0.5, 2.0, Plate::On), (Rgb{255, 159, 63}));
}

// The case angles stand near pi/4 and 3pi/4 but not exactly, so the weight falls just under 1 and
// the truncated channel reads 254 instead of 255.
TEST(Colours, CylindriteTakesTheGrowthDirectionAndTruncates) {
  struct Case {
    double a;
    Rgb off, on;
  };
  for (const Case& c : {
           Case{0.0, {0, 0, 0}, {255, 63, 63}},  // needle along an axis: invisible
           Case{0.7854, {254, 254, 254}, {63, 63, 254}},
           Case{2.3562, {254, 254, 254}, {255, 254, 63}},
       }) {
    SCOPED_TRACE(c.a);
    EXPECT_EQ(CylindriteColour(c.a, Plate::Off), c.off);
    EXPECT_EQ(CylindriteColour(c.a, Plate::On), c.on);
  }
}

TEST(Colours, BlankFieldIsTheBackgroundEverywhere) {
  auto field = std::make_unique<Field>();
  // Preset to white so the first check can tell whether anything was painted.
  field->FieldBitmap.Reset(FieldImageSide, FieldImageSide, toolkit::White);
  // Before the window has measured itself, nothing is painted.
  EXPECT_EQ(BlankFieldImage(*field, Plate::On), (Rgb{255, 63, 63}));
  EXPECT_EQ(field->FieldBitmap, toolkit::Picture(FieldImageSide, FieldImageSide, toolkit::White));
  // Once ImageSize is set, the same call fills the whole bitmap.
  field->ImageSize = FieldImageSide;
  EXPECT_EQ(BlankFieldImage(*field, Plate::On), (Rgb{255, 63, 63}));
  EXPECT_EQ(field->FieldBitmap, toolkit::Picture(FieldImageSide, FieldImageSide, Rgb{255, 63, 63}));
  // With the plate off the background is black, and a repaint overwrites the red of the previous
  // call.
  EXPECT_EQ(BlankFieldImage(*field, Plate::Off), toolkit::Black);
  EXPECT_EQ(field->FieldBitmap, toolkit::Picture(FieldImageSide, FieldImageSide, toolkit::Black));
}

}  // namespace
}  // namespace polycryst::sim
