#pragma once
// A failed property in a fuzzer: say which and stop, so that libFuzzer keeps the input.

#include <cstdio>
#include <string>
#include <string_view>

#define FUZZ_REQUIRE(condition, ...)                                                  \
  do {                                                                                \
    if (!(condition)) {                                                               \
      std::fprintf(stderr, "%s:%d: property failed: %s\n  ", __FILE__, __LINE__, #condition); \
      std::fprintf(stderr, __VA_ARGS__);                                              \
      std::fputc('\n', stderr);                                                       \
      __builtin_trap();                                                               \
    }                                                                                 \
  } while (false)

namespace polycryst::fuzz {

// White space of any kind, by code point: ASCII's (blank, tab, line breaks, vertical
// tab, form feed), no-break space, Ogham space mark, the typographic spaces, line and
// paragraph separators, narrow no-break, medium mathematical and ideographic spaces, and
// the byte-order mark.
inline bool IsSpace(char32_t c) {
  return c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// The code point of the well-formed UTF-8 sequence that is exactly s, or -1.
inline long DecodeOne(std::string_view s) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  if (s.size() == 1 && byte(0) < 0x80) return byte(0);
  if (s.size() == 2 && byte(0) >= 0xC2 && byte(0) <= 0xDF && (byte(1) & 0xC0) == 0x80) {
    return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
  }
  if (s.size() == 3 && (byte(0) & 0xF0) == 0xE0 && (byte(1) & 0xC0) == 0x80 && (byte(2) & 0xC0) == 0x80) {
    const long c = (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    return c >= 0x800 ? c : -1;
  }
  return -1;
}

// The text without the white space around it, as the entry readers see it.
inline std::string_view TrimSpace(std::string_view s) {
  const auto spaceAt = [](std::string_view t) {
    const long c = DecodeOne(t);
    return c >= 0 && IsSpace(static_cast<char32_t>(c));
  };
  for (bool more = true; more;) {
    more = false;
    for (std::size_t n = 1; n <= 3 && n <= s.size(); ++n) {
      if (spaceAt(s.substr(0, n))) {
        s.remove_prefix(n);
        more = true;
        break;
      }
    }
  }
  for (bool more = true; more;) {
    more = false;
    for (std::size_t n = 1; n <= 3 && n <= s.size(); ++n) {
      if (spaceAt(s.substr(s.size() - n))) {
        s.remove_suffix(n);
        more = true;
        break;
      }
    }
  }
  return s;
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace polycryst::fuzz

// The input with everything but printable ASCII written as \xNN, for failure messages.
inline std::string Printable(std::string_view s) {
  std::string out;
  for (const unsigned char c : s) {
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  return out;
}
