#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/colour.hpp"

namespace polycryst::toolkit {

inline constexpr Rgb WindowColour{255, 255, 255};      // the window background of the default scheme
inline constexpr Rgb ButtonFaceColour{240, 240, 240};  // pages, group boxes, buttons, labels
inline constexpr Rgb WindowTextColour{0, 0, 0};

struct Font {
  std::string face = "Arial";
  int height = 18;  // character height in pixels
  bool bold = false;
  std::optional<Rgb> colour;  // none: the system's window-text colour
  int rotation = 0;           // degrees counter-clockwise: 0 or 90

  Rgb Colour() const { return colour.value_or(WindowTextColour); }
  friend bool operator==(const Font&, const Font&) = default;
};

// A text's extent in pixels, estimated without a font file from the metrics of Arial
// and the faces that share them: 0.556 em per character (the advance of the digits),
// a line 1.15 em high with the baseline 0.905 em below its top (em = height). Good for
// placing labels of digits and short words; a viewer's own glyphs may differ a little.
int EstimatedTextWidth(const Font& font, std::string_view text);
int EstimatedLineHeight(const Font& font);
double EstimatedAscent(const Font& font);

}  // namespace polycryst::toolkit
