#pragma once
#include <string>

#include "toolkit/picture.hpp"

namespace polycryst::batch {

// The picture as the bytes of an 8-bit RGB PNG file; false with libpng's reason on failure.
bool EncodePng(const toolkit::Picture& picture, std::string& bytes, std::string& error);

}  // namespace polycryst::batch
