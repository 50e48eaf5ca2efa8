#pragma once
#include <string>

#include "toolkit/picture.hpp"

namespace polycryst::batch {

// The picture as the bytes of an 8-bit RGB PNG file; false with the reason on failure. Native builds
// write it with libpng, the web build with the toolkit's encoder (the same pixels, other bytes).
bool EncodePng(const toolkit::Picture& picture, std::string& bytes, std::string& error);

}  // namespace polycryst::batch
