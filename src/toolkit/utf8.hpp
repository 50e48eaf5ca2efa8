#pragma once
// Reading UTF-8 one unit at a time: a well-formed sequence gives its code point, any
// other byte (a stray continuation byte, a truncated or overlong sequence, a surrogate,
// a value above U+10FFFF) is a unit of its own, so that text which is not UTF-8 can be
// shown byte by byte where it goes wrong.

#include <cstddef>
#include <string_view>

namespace polycryst::toolkit {

struct Utf8Unit {
  char32_t codePoint = 0;  // for an invalid byte, the byte's value
  std::size_t length = 1;  // bytes taken, 1 to 4; 1 for an invalid byte
  bool valid = true;
};

// The unit that starts at s[pos]; pos must be inside s.
Utf8Unit NextUtf8(std::string_view s, std::size_t pos);

// The code point as UTF-8, appended to out.
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace polycryst::toolkit
