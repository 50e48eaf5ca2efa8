/*
 * Estimates text width, line height and ascent from the font's pixel height alone, as fixed
 * fractions of the em.
 */
#include "toolkit/font.hpp"

#include <cmath>

#include "toolkit/utf8.hpp"

namespace polycryst::toolkit {

int EstimatedTextWidth(const Font& font, std::string_view text) {
  int characters = 0;
  for (std::size_t i = 0; i < text.size(); i += NextUtf8(text, i).length) ++characters;
  // Height 18 and three characters give 0.556 * 18 * 3 = 30.02, rounded up to 31.
  return static_cast<int>(std::ceil(0.556 * font.height * characters));
}

int EstimatedLineHeight(const Font& font) { return static_cast<int>(std::ceil(1.15 * font.height)); }

double EstimatedAscent(const Font& font) { return 0.905 * font.height; }

}  // namespace polycryst::toolkit
