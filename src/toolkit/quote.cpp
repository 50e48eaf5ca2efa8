#include "toolkit/quote.hpp"

#include <vector>

#include "toolkit/utf8.hpp"

namespace polycryst::toolkit {

namespace {

// Characters shown as an escape: they would change the terminal's state, the direction
// or the layout of what follows, or hide in the message.
bool ShownAsEscape(char32_t c) {
  return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x061c || (c >= 0x200b && c <= 0x200f) ||
         (c >= 0x2028 && c <= 0x202e) || (c >= 0x2060 && c <= 0x206f) || c == 0xfeff ||
         (c >= 0xfff9 && c <= 0xfffb);
}

void AppendQuotedUnit(std::string& q, std::string_view s, std::size_t at) {
  static constexpr char Hex[] = "0123456789abcdef";
  const Utf8Unit u = NextUtf8(s, at);
  const char32_t c = u.codePoint;
  if (!u.valid || (c < 0x80 && ShownAsEscape(c) && c != '\n' && c != '\t')) {
    q += "\\x";
    q += Hex[(c >> 4) & 15];
    q += Hex[c & 15];
  } else if (c == '\n') {
    q += "\\n";
  } else if (c == '\t') {
    q += "\\t";
  } else if (c == '\\' || c == '\'') {
    q += '\\';
    q += static_cast<char>(c);
  } else if (ShownAsEscape(c)) {
    q += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) q += Hex[(c >> shift) & 15];
  } else {
    q.append(s.substr(at, u.length));
  }
}

}  // namespace

std::string Quote(std::string_view s) {
  std::vector<std::size_t> starts;  // of the units: a character, or a byte that is not UTF-8
  for (std::size_t i = 0; i < s.size(); i += NextUtf8(s, i).length) starts.push_back(i);
  const auto quoted = [&](std::size_t from, std::size_t to) {  // units from .. to - 1
    std::string q = "'";
    for (std::size_t u = from; u < to; ++u) AppendQuotedUnit(q, s, starts[u]);
    return q + "'";
  };
  constexpr std::size_t Head = MaxQuoted * 2 / 3;
  constexpr std::size_t Tail = MaxQuoted - Head;
  const std::size_t n = starts.size();
  if (n <= static_cast<std::size_t>(MaxQuoted)) return quoted(0, n);
  return quoted(0, Head) + "..." + quoted(n - Tail, n);
}

}  // namespace polycryst::toolkit
