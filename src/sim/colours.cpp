/*
 * Turns a brightness weight and a deciding angle into the picture's colours, and paints the blank
 * field. The spherulite and cylindrite forms only compute the weight.
 */
#include "sim/colours.hpp"

#include <algorithm>
#include <cmath>

namespace polycryst::sim {

toolkit::Rgb WeightColour(double w, double decidingAngle, Plate plate) {
  if (plate == Plate::Off) {
    // A weight of 0.5 gives 255 * 0.25 = 63.75, which is truncated to grey 63.
    const auto g = static_cast<std::uint8_t>(static_cast<int>(255 * w * w));
    return {g, g, g};
  }
  if (decidingAngle > HalfPi) {
    return {255, static_cast<std::uint8_t>(static_cast<int>(63 + 192 * w)), 63};
  }
  return {static_cast<std::uint8_t>(static_cast<int>(255 - 192 * w)), 63,
          static_cast<std::uint8_t>(static_cast<int>(63 + 192 * w))};
}

toolkit::Rgb BackgroundColour(Plate plate) { return plate == Plate::On ? PlateBackground : toolkit::Black; }

toolkit::Rgb SpheruliteColour(double theta, Plate plate) {
  const double w = std::pow(std::sin(2 * theta), 2.0);
  return WeightColour(w, theta, plate);
}

toolkit::Rgb CylindriteColour(double needleAngle, Plate plate) {
  const double w = std::pow(std::sin((needleAngle + HalfPi) * 2.0), 2.0);
  return WeightColour(w, needleAngle, plate);
}

toolkit::Rgb BlankFieldImage(Field& field, Plate plate) {
  const toolkit::Rgb background = BackgroundColour(plate);
  toolkit::Picture& picture = field.FieldBitmap;
  // The side is capped by the picture's own width and height, so an ImageSize larger than the
  // picture paints no pixel outside it.
  const int side = std::min({field.ImageSize, picture.Width(), picture.Height()});
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) picture.SetPixel(x, y, background);
  }
  return background;
}

}  // namespace polycryst::sim
