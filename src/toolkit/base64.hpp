#pragma once
// Bytes as Base64 (RFC 4648: the alphabet A-Z a-z 0-9 + /, padded with = to a multiple
// of four characters, no line breaks), the form a data URL carries them in.

#include <optional>
#include <string>
#include <string_view>

namespace polycryst::toolkit {

std::string Base64(std::string_view bytes);

// The bytes of text as Base64 writes it; none for anything else: a length that is not
// a multiple of four, a character outside the alphabet, padding but at the end, or
// bits left over that are not zero (another text of the same bytes).
std::optional<std::string> FromBase64(std::string_view text);

}  // namespace polycryst::toolkit
