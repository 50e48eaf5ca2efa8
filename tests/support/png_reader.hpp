#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/picture.hpp"

namespace polycryst::testing {

// Reads an 8-bit RGB (or convertible) PNG; nullopt when the file is missing or bad.
std::optional<toolkit::Picture> ReadPng(const std::string& path);
// The same for the bytes of a PNG file.
std::optional<toolkit::Picture> DecodePng(std::string_view bytes);

}  // namespace polycryst::testing
