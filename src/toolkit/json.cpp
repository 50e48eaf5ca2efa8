/*
 * Converts between a tree of JSON values and its text. WriteJson walks the tree recursively
 * through Append: each member or element of the two outer levels goes on its own indented line,
 * and deeper ones stay inline. Strings are escaped so the text can also sit inside a page.
 * ReadJson runs a Reader, a recursive descent parser that holds a byte position and the first
 * error met. Each of its Read methods returns nullopt once Fail has recorded a reason, and callers
 * pass that nullopt straight up. Repeated keys, nesting beyond MaxJsonDepth and text after the
 * value are refused.
 */
#include "toolkit/json.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "toolkit/utf8.hpp"

namespace polycryst::toolkit {

namespace {

// A string unit that NextUtf8 reports as invalid is written as this code point instead of its
// bytes.
constexpr char32_t Replacement = 0xfffd;

void AppendEscape(std::string& out, char32_t cp) {
  char text[8];
  std::snprintf(text, sizeof text, "\\u%04x", static_cast<unsigned>(cp));
  out += text;
}

void AppendString(std::string& out, std::string_view s) {
  out += '"';
  for (std::size_t at = 0; at < s.size();) {
    const Utf8Unit unit = NextUtf8(s, at);
    at += unit.length;
    const char32_t cp = unit.valid ? unit.codePoint : Replacement;
    switch (cp) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        // What could end or open an element of the page around the text, and the two
        // line breaks that older scripts do not take inside a string.
        if (cp < 0x20 || cp == '<' || cp == '>' || cp == '&' || cp == 0x2028 || cp == 0x2029) {
          AppendEscape(out, cp);
        } else {
          AppendUtf8(out, cp);
        }
    }
  }
  out += '"';
}

// JSON has no NaN or infinity, so these are written as null and read back as null rather than as a
// number.
void AppendNumber(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  char text[32];
  // Seventeen significant digits bring any double back unchanged when read; 0.1 is written as
  // 0.10000000000000001.
  std::snprintf(text, sizeof text, "%.17g", v);
  out += text;
}

void Append(std::string& out, const JsonValue& value, int depth);

// A member or an element: on a line of its own (with its indent) in the two outer
// levels, else after a blank.
void Separate(std::string& out, int depth, bool first) {
  if (!first) out += ',';
  if (depth < 2) {
    out += '\n';
    out.append(static_cast<std::size_t>(depth + 1) * 2, ' ');
  }
}

// An empty container closes right after its opening bracket, as "[]", even at the outer levels.
void Close(std::string& out, int depth, bool empty, char bracket) {
  if (depth < 2 && !empty) {
    out += '\n';
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
  }
  out += bracket;
}

void Append(std::string& out, const JsonValue& value, int depth) {
  if (value.As<std::nullptr_t>()) {
    out += "null";
  } else if (const bool* b = value.As<bool>()) {
    out += *b ? "true" : "false";
  } else if (const double* d = value.As<double>()) {
    AppendNumber(out, *d);
  } else if (const std::string* s = value.As<std::string>()) {
    AppendString(out, *s);
  } else if (const JsonArray* array = value.As<JsonArray>()) {
    out += '[';
    for (std::size_t i = 0; i < array->size(); ++i) {
      Separate(out, depth, i == 0);
      Append(out, (*array)[i], depth + 1);
    }
    Close(out, depth, array->empty(), ']');
  } else if (const JsonObject* object = value.As<JsonObject>()) {
    out += '{';
    for (std::size_t i = 0; i < object->size(); ++i) {
      Separate(out, depth, i == 0);
      // Keys get the same escaping as string values.
      AppendString(out, (*object)[i].key);
      out += ':';
      Append(out, (*object)[i].value, depth + 1);
    }
    Close(out, depth, object->empty(), '}');
  }
}

// A recursive descent over the text; the first error stops it.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  JsonReadResult ReadDocument() {
    SkipSpace();
    std::optional<JsonValue> value = ReadValue(0);
    if (value) {
      SkipSpace();
      // This check runs only after the value was read whole; an earlier failure already holds the
      // error. For "1 2" the result is "byte 2: text after the value".
      if (at_ != text_.size()) Fail("text after the value");
    }
    if (!error_.empty()) return {std::nullopt, "byte " + std::to_string(errorAt_) + ": " + error_};
    return {std::move(value), {}};
  }

 private:
  // Only the first reason and its position are kept, so the failures that follow while the
  // recursion unwinds cannot overwrite it. Returning nullopt lets callers write return Fail(...).
  std::optional<JsonValue> Fail(std::string reason) {
    if (error_.empty()) {
      error_ = std::move(reason);
      errorAt_ = at_;
    }
    return std::nullopt;
  }

  bool AtEnd() const { return at_ >= text_.size(); }
  // At the end this yields '\0', which matches no expected character, so every check fails there
  // without a separate bounds test.
  char Peek() const { return AtEnd() ? '\0' : text_[at_]; }

  void SkipSpace() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) ++at_;
  }

  bool Word(std::string_view word) {
    // substr stops at the end of the text, so a shorter remainder simply does not match.
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  std::optional<JsonValue> ReadValue(int depth) {
    // The top value has depth 0; each element or member value is one deeper than its container.
    if (depth > MaxJsonDepth) return Fail("nested deeper than " + std::to_string(MaxJsonDepth));
    switch (Peek()) {
      case '{':
        return ReadObject(depth);
      case '[':
        return ReadArray(depth);
      case '"': {
        std::optional<std::string> s = ReadString();
        if (!s) return std::nullopt;
        return JsonValue(std::move(*s));
      }
      case 't':
        if (Word("true")) return JsonValue(true);
        break;
      case 'f':
        if (Word("false")) return JsonValue(false);
        break;
      case 'n':
        if (Word("null")) return JsonValue(nullptr);
        break;
      default:
        if (Peek() == '-' || (Peek() >= '0' && Peek() <= '9')) return ReadNumber();
    }
    // A 't', 'f' or 'n' that does not begin its full word also ends here.
    return Fail(AtEnd() ? "a value expected, the text ended" : "a value expected");
  }

  std::optional<JsonValue> ReadObject(int depth) {
    ++at_;  // {
    JsonObject object;
    std::set<std::string> keys;
    SkipSpace();
    if (Peek() == '}') {
      ++at_;
      return JsonValue(std::move(object));
    }
    while (true) {
      SkipSpace();
      // A '}' after a ',' fails here, so a trailing comma is refused.
      if (Peek() != '"') return Fail("a key expected");
      std::optional<std::string> key = ReadString();
      if (!key) return std::nullopt;
      // The set only detects repeats; the object vector keeps the members in text order.
      if (!keys.insert(*key).second) return Fail("a key given twice in an object");
      SkipSpace();
      if (Peek() != ':') return Fail("':' expected");
      ++at_;
      SkipSpace();
      std::optional<JsonValue> value = ReadValue(depth + 1);
      if (!value) return std::nullopt;
      object.push_back({std::move(*key), std::move(*value)});
      SkipSpace();
      if (Peek() == '}') {
        ++at_;
        return JsonValue(std::move(object));
      }
      if (Peek() != ',') return Fail("',' or '}' expected");
      ++at_;
    }
  }

  std::optional<JsonValue> ReadArray(int depth) {
    ++at_;  // [
    JsonArray array;
    SkipSpace();
    if (Peek() == ']') {
      ++at_;
      return JsonValue(std::move(array));
    }
    while (true) {
      SkipSpace();
      std::optional<JsonValue> value = ReadValue(depth + 1);
      if (!value) return std::nullopt;
      array.push_back(std::move(*value));
      SkipSpace();
      if (Peek() == ']') {
        ++at_;
        return JsonValue(std::move(array));
      }
      if (Peek() != ',') return Fail("',' or ']' expected");
      ++at_;
    }
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  std::optional<JsonValue> ReadNumber() {
    const std::size_t start = at_;
    const auto digits = [&] {
      const std::size_t from = at_;
      while (!AtEnd() && Peek() >= '0' && Peek() <= '9') ++at_;
      return at_ - from;
    };
    if (Peek() == '-') ++at_;
    if (Peek() == '0') {
      ++at_;
      // "01" fails here, while a lone "-" fails at the next check as a missing digit.
      if (Peek() >= '0' && Peek() <= '9') return Fail("a number with a leading zero");
    } else if (digits() == 0) {
      return Fail("a digit expected");
    }
    if (Peek() == '.') {
      ++at_;
      if (digits() == 0) return Fail("a digit expected after '.'");
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++at_;
      if (Peek() == '+' || Peek() == '-') ++at_;
      if (digits() == 0) return Fail("a digit expected in the exponent");
    }
    // The grammar is checked, which strtod reads exactly rounded in the "C" locale the
    // program never leaves (the web build's library has no floating-point from_chars).
    const std::string number(text_.substr(start, at_ - start));
    const double v = std::strtod(number.c_str(), nullptr);
    // For "1e400" strtod returns infinity, which is refused; a value too small for a double comes
    // back as zero and is accepted.
    if (!std::isfinite(v)) {
      // Moving back to the start makes the error position point at the number itself.
      at_ = start;
      return Fail("a number beyond the range of a double");
    }
    return JsonValue(v);
  }

  std::optional<unsigned> ReadHex4() {
    unsigned v = 0;
    // at_ advances once per digit read; on a bad digit the caller resets the position to the
    // backslash.
    for (int i = 0; i < 4; ++i, ++at_) {
      const char c = Peek();
      v <<= 4;
      if (c >= '0' && c <= '9') {
        v |= static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        v |= static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        v |= static_cast<unsigned>(c - 'A' + 10);
      } else {
        return std::nullopt;
      }
    }
    return v;
  }

  // After the backslash of \uXXXX: the code point, a surrogate pair joined.
  std::optional<char32_t> ReadUnicodeEscape() {
    ++at_;  // u
    const std::optional<unsigned> first = ReadHex4();
    if (!first) return std::nullopt;
    if (*first >= 0xdc00 && *first <= 0xdfff) return std::nullopt;
    if (*first < 0xd800 || *first > 0xdbff) return *first;
    if (!Word("\\u")) return std::nullopt;
    const std::optional<unsigned> second = ReadHex4();
    if (!second || *second < 0xdc00 || *second > 0xdfff) return std::nullopt;
    return 0x10000 + ((*first - 0xd800) << 10) + (*second - 0xdc00);
  }

  std::optional<std::string> ReadString() {
    ++at_;  // "
    std::string s;
    while (true) {
      if (AtEnd()) {
        Fail("the string is not closed");
        return std::nullopt;
      }
      const char c = Peek();
      if (c == '"') {
        ++at_;
        return s;
      }
      // Raw control bytes are refused before any UTF-8 decoding; a NUL byte in the text fails here
      // too.
      if (static_cast<unsigned char>(c) < 0x20) {
        Fail("a control character in a string");
        return std::nullopt;
      }
      if (c != '\\') {
        const Utf8Unit unit = NextUtf8(text_, at_);
        if (!unit.valid) {
          Fail("a byte that is not UTF-8");
          return std::nullopt;
        }
        // A valid multibyte unit is copied as it stands, without re-encoding.
        s.append(text_.substr(at_, unit.length));
        at_ += unit.length;
        continue;
      }
      const std::size_t escapeAt = at_++;
      switch (Peek()) {
        case '"':
          s += '"';
          break;
        case '\\':
          s += '\\';
          break;
        case '/':
          s += '/';
          break;
        case 'b':
          s += '\b';
          break;
        case 'f':
          s += '\f';
          break;
        case 'n':
          s += '\n';
          break;
        case 'r':
          s += '\r';
          break;
        case 't':
          s += '\t';
          break;
        case 'u': {
          const std::optional<char32_t> cp = ReadUnicodeEscape();
          if (!cp) {
            // The error position is set back to the backslash that opened the escape.
            at_ = escapeAt;
            Fail("a bad \\u escape");
            return std::nullopt;
          }
          AppendUtf8(s, *cp);
          // ReadUnicodeEscape has already moved past its hex digits, so the single-character step
          // below is skipped.
          continue;
        }
        default:
          at_ = escapeAt;
          Fail("a bad escape");
          return std::nullopt;
      }
      // Steps past the one letter of a simple escape.
      ++at_;
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::string error_;
  std::size_t errorAt_ = 0;
};

}  // namespace

// A linear scan that returns the first member with the key, and null for a value that is not an
// object.
const JsonValue* JsonValue::Find(std::string_view key) const {
  if (const JsonObject* object = As<JsonObject>()) {
    for (const JsonMember& m : *object) {
      if (m.key == key) return &m.value;
    }
  }
  return nullptr;
}

std::string WriteJson(const JsonValue& value) {
  std::string out;
  Append(out, value, 0);
  return out;
}

// Each call uses a fresh Reader, so no position or error carries over between calls.
JsonReadResult ReadJson(std::string_view text) { return Reader(text).ReadDocument(); }

}  // namespace polycryst::toolkit
