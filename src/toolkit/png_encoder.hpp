#pragma once
// A picture as the bytes of a PNG file, with nothing but the C++ library: the web build
// has no libpng, and a report embeds its pictures as data URLs on every build.
//
// The file: the 8-byte signature, IHDR (width, height, bit depth 8, colour type 2 = RGB,
// compression 0, filter method 0, interlace 0 = none), one IDAT chunk holding the whole
// zlib stream, IEND. Each chunk is its length (4 bytes), its type, its data and the
// CRC-32 of type and data; every number is big-endian.
//
// Rows are filtered before compression. Filtered, each row takes the filter (None, Sub,
// Up, Average or Paeth, over the byte three places left, i.e. the same channel of the
// pixel before) whose output has the smallest sum of |byte| with the bytes read as
// signed: the usual heuristic, good on smooth shading (spherulites). Flat areas of one
// colour (cylindrites) repeat better unfiltered, whole rows matching the rows above, so
// the picture is compressed both ways, its rows filtered and all rows left as they are
// (filter None), and the smaller file is kept. The zlib stream is toolkit/deflate.hpp's,
// told the rows' layout.
//
// CRC-32: the reflected CRC with polynomial 0xEDB88320, the register started at
// 0xFFFFFFFF and complemented at the end (zlib's and Ethernet's).

#include <cstdint>
#include <span>
#include <string>

#include "toolkit/picture.hpp"

namespace polycryst::toolkit {

// The picture as a PNG file; empty for a picture without pixels, which PNG cannot hold.
std::string EncodePng(const Picture& picture);

// The checksum of the chunks.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

}  // namespace polycryst::toolkit
