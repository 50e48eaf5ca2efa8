/*
 * Decodes UTF-8 one unit at a time and encodes code points back into UTF-8, so text can be checked
 * and rebuilt piece by piece. Each ill-formed byte comes back as its own invalid one-byte unit,
 * and the caller carries on at the next byte.
 */
#include "toolkit/utf8.hpp"

#include <string>

namespace polycryst::toolkit {

Utf8Unit NextUtf8(std::string_view s, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = byte(pos);
  if (b0 < 0x80) return {b0, 1, true};
  const Utf8Unit invalid{b0, 1, false};
  // The lead byte fixes the length and the range of the second byte (which excludes
  // overlong forms, surrogates and values above U+10FFFF); later bytes are 80..BF.
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xbf;
  char32_t cp = 0;
  // C0 and C1 could only start overlong two-byte forms, so the two-byte range begins at C2; for
  // example C3 A9 gives (0x03 << 6) | 0x29 = U+00E9.
  if (b0 >= 0xc2 && b0 <= 0xdf) {
    length = 2;
    cp = b0 & 0x1f;
  } else if (b0 >= 0xe0 && b0 <= 0xef) {
    length = 3;
    cp = b0 & 0x0f;
    if (b0 == 0xe0) low = 0xa0;
    if (b0 == 0xed) high = 0x9f;
  } else if (b0 >= 0xf0 && b0 <= 0xf4) {
    length = 4;
    cp = b0 & 0x07;
    if (b0 == 0xf0) low = 0x90;
    if (b0 == 0xf4) high = 0x8f;
  } else {
    return invalid;
  }
  if (pos + length > s.size()) return invalid;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char b = byte(pos + i);
    // Only the second byte has the narrowed range: after E0 it must be A0..BF, so E0 80 80 fails,
    // and after ED it must be 80..9F, so surrogates fail.
    if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xbf)) return invalid;
    cp = (cp << 6) | (b & 0x3f);
  }
  return {cp, length, true};
}

void AppendUtf8(std::string& out, char32_t cp) {
  const auto put = [&](unsigned v) { out += static_cast<char>(v); };
  if (cp < 0x80) {
    put(cp);
  } else if (cp < 0x800) {
    put(0xc0 | (cp >> 6));
    put(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    put(0xe0 | (cp >> 12));
    put(0x80 | ((cp >> 6) & 0x3f));
    put(0x80 | (cp & 0x3f));
  } else {
    put(0xf0 | (cp >> 18));
    put(0x80 | ((cp >> 12) & 0x3f));
    put(0x80 | ((cp >> 6) & 0x3f));
    put(0x80 | (cp & 0x3f));
  }
}

}  // namespace polycryst::toolkit
