#pragma once
// JSON (RFC 8259) for data that the program writes and reads back, such as the data a
// lab report carries: a value tree, a writer and a strict reader.
//
// The writer puts each member of the outer object and each element of an array inside
// it on a line of its own, and everything deeper on one line. Numbers are written with
// 17 significant digits, so that they read back as the same double; a number that is
// not finite is written as null. Strings are written as UTF-8 with `"`, `\` and the
// control characters escaped, and also `<`, `>`, `&` and U+2028/U+2029 as \uXXXX: the
// text can stand as it is inside an HTML <script> element or an XML document, and
// never ends the element. Bytes that are not UTF-8 are written as U+FFFD.
//
// The reader takes exactly one value with white space around it, and nothing it would
// have to guess at: no comments, trailing commas, single quotes, leading zeros, NaN,
// numbers beyond a double's range, control characters or bytes that are not UTF-8 in
// strings, unpaired surrogates, duplicate keys in an object, nesting deeper than
// MaxJsonDepth.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace polycryst::toolkit {

struct JsonValue;
struct JsonMember;
using JsonArray = std::vector<JsonValue>;
using JsonObject = std::vector<JsonMember>;  // in the order written

struct JsonValue {
  std::variant<std::nullptr_t, bool, double, std::string, JsonArray, JsonObject> data;

  // Defined below JsonMember: building the variant needs every alternative complete.
  JsonValue();
  JsonValue(std::nullptr_t);
  JsonValue(bool b);
  JsonValue(double d);
  JsonValue(int i);
  JsonValue(std::string s);
  JsonValue(const char* s);
  JsonValue(JsonArray a);
  JsonValue(JsonObject o);

  template <class T>
  const T* As() const {
    return std::get_if<T>(&data);
  }
  // The member named key of an object; none for another value or a missing key.
  const JsonValue* Find(std::string_view key) const;

  friend bool operator==(const JsonValue&, const JsonValue&) = default;
};

struct JsonMember {
  std::string key;
  JsonValue value;
  friend bool operator==(const JsonMember&, const JsonMember&) = default;
};

inline JsonValue::JsonValue() : data(nullptr) {}
inline JsonValue::JsonValue(std::nullptr_t) : data(nullptr) {}
inline JsonValue::JsonValue(bool b) : data(b) {}
inline JsonValue::JsonValue(double d) : data(d) {}
inline JsonValue::JsonValue(int i) : data(static_cast<double>(i)) {}
inline JsonValue::JsonValue(std::string s) : data(std::move(s)) {}
inline JsonValue::JsonValue(const char* s) : data(std::string(s)) {}
inline JsonValue::JsonValue(JsonArray a) : data(std::move(a)) {}
inline JsonValue::JsonValue(JsonObject o) : data(std::move(o)) {}

inline constexpr int MaxJsonDepth = 64;

std::string WriteJson(const JsonValue& value);

struct JsonReadResult {
  std::optional<JsonValue> value;
  std::string error;  // "byte 17: a comma or ']' expected", when there is no value
};

JsonReadResult ReadJson(std::string_view text);

}  // namespace polycryst::toolkit
