#include "toolkit/convert.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

namespace polycryst::toolkit {
namespace {

bool IsAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The UTF-8 form of a white-space character at the front of text, or 0: ASCII white
// space, no-break space, the typographic spaces, line and paragraph separators, the
// ideographic space and the byte-order mark that a paste can bring along.
std::size_t LeadingSpace(std::string_view text) {
  if (text.empty()) return 0;
  if (IsAsciiSpace(text[0])) return 1;
  static constexpr std::string_view spaces[] = {
      "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
      "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000", "\uFEFF"};
  for (const std::string_view space : spaces) {
    if (text.starts_with(space)) return space.size();
  }
  return 0;
}

std::size_t TrailingSpace(std::string_view text) {
  if (text.empty()) return 0;
  if (IsAsciiSpace(text.back())) return 1;
  // A multi-byte character ends in a continuation byte: try each start up to four back.
  for (std::size_t n = 2; n <= 4 && n <= text.size(); ++n) {
    if (LeadingSpace(text.substr(text.size() - n)) == n) return n;
  }
  return 0;
}

// Not std::isdigit: its answer depends on the locale and on the sign of char.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsSign(char c) { return c == '+' || c == '-'; }

std::string_view TrimSpace(std::string_view text) {
  while (const std::size_t n = LeadingSpace(text)) text.remove_prefix(n);
  while (const std::size_t n = TrailingSpace(text)) text.remove_suffix(n);
  return text;
}

}  // namespace

namespace {

// The integer grammar: white space around, an optional sign, ASCII digits. Past limit
// the magnitude stops growing and the number counts as too large, so a text of any
// length neither overflows the accumulator nor stops the grammar's check.
struct Whole {
  bool negative = false;
  bool tooLarge = false;
  std::uint64_t magnitude = 0;
};

std::optional<Whole> ReadWhole(std::string_view text, std::uint64_t limit) {
  text = TrimSpace(text);
  Whole w;
  if (!text.empty() && IsSign(text.front())) {
    w.negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  for (const char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    if (w.tooLarge) continue;
    w.magnitude = w.magnitude * 10 + static_cast<unsigned>(c - '0');
    w.tooLarge = w.magnitude > limit;
  }
  return w;
}

}  // namespace

bool IsWholeNumber(std::string_view text) { return ReadWhole(text, 0).has_value(); }

std::optional<std::int32_t> ParseInteger(std::string_view text) {
  // The magnitude of INT32_MIN, one more than INT32_MAX.
  constexpr std::uint64_t kLimit = std::uint64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  const std::optional<Whole> w = ReadWhole(text, kLimit);
  if (!w || w->tooLarge || (!w->negative && w->magnitude == kLimit)) return std::nullopt;
  const auto magnitude = static_cast<std::int64_t>(w->magnitude);
  return static_cast<std::int32_t>(w->negative ? -magnitude : magnitude);
}

std::optional<std::uint32_t> ParseUnsigned(std::string_view text) {
  const std::optional<Whole> w = ReadWhole(text, std::numeric_limits<std::uint32_t>::max());
  if (!w || w->tooLarge || (w->negative && w->magnitude != 0)) return std::nullopt;
  return static_cast<std::uint32_t>(w->magnitude);
}

std::optional<double> ParseReal(std::string_view text) {
  text = TrimSpace(text);
  // The grammar is checked here rather than left to from_chars, which would also take
  // "nan", "inf" and a prefix of "0x10"; it wants no '+' and a '.' as separator.
  std::string number;
  number.reserve(text.size());
  std::size_t i = 0;
  if (i < text.size() && IsSign(text[i])) {
    if (text[i] == '-') number += '-';
    ++i;
  }
  bool digitSeen = false;
  bool nonZeroSeen = false;
  bool separatorSeen = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      digitSeen = true;
      nonZeroSeen = nonZeroSeen || c != '0';
      number += c;
    } else if ((c == '.' || c == ',') && !separatorSeen) {
      separatorSeen = true;
      number += '.';
    } else {
      break;
    }
  }
  if (!digitSeen) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    number += 'e';
    ++i;
    if (i < text.size() && IsSign(text[i])) number += text[i++];
    const std::size_t exponentStart = i;
    while (i < text.size() && IsDigit(text[i])) number += text[i++];
    if (i == exponentStart) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;

  double value = 0;
  const char* end = number.data() + number.size();
#if defined(__cpp_lib_to_chars)
  const auto [ptr, ec] = std::from_chars(number.data(), end, value);
  if (ec != std::errc{} || ptr != end) return std::nullopt;
#else
  // Older C++ libraries (the web build's) lack floating-point from_chars; strtod reads
  // the same grammar, exactly rounded, in the "C" locale the program never leaves.
  char* stop = nullptr;
  value = std::strtod(number.c_str(), &stop);
  if (stop != end) return std::nullopt;
#endif
  // from_chars already reports both as out of range; checked again so the rule does
  // not hang on one library's reading of it.
  if (std::isinf(value) || (value == 0 && nonZeroSeen)) return std::nullopt;
  return value;
}

}  // namespace polycryst::toolkit
