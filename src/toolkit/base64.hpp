#pragma once
// Bytes as Base64 (RFC 4648: the alphabet A-Z a-z 0-9 + /, padded with = to a multiple
// of four characters, no line breaks), the form a data URL carries them in.

#include <string>
#include <string_view>

namespace polycryst::toolkit {

std::string Base64(std::string_view bytes);

}  // namespace polycryst::toolkit
