#pragma once
// Data compressed as a zlib stream, with nothing but the C++ library: the PNG encoder's
// compressor.
//
// The stream (RFC 1950): CMF 0x78 (deflate, 32 KiB window), FLG 0x9C, the deflate data,
// then the Adler-32 of the data, big-endian. The deflate data (RFC 1951) comes from LZ77
// over the 32 KiB window: matches of 3 to 258 bytes, found on hash chains of 4-byte
// prefixes (at most 64 places tried, newest first) and, for data made of rows, at the
// places one row up and one pixel to either side of it (a 3-byte match further back than
// 4096 bytes is left as literals); one step of lazy matching (a match shorter than 32
// waits a byte in case a longer one starts there). The literals and matches are cut into
// blocks of at most 16384; each block is written stored, with the fixed Huffman codes or
// with its own (dynamic) codes, whichever is shortest. Dynamic codes are Huffman codes of
// the block's frequencies, at most 15 bits long (7 for the code length code), shortened
// where the tree runs deeper.
//
// Adler-32: a = 1 + d1 + d2 + ... + dn, b = n + n d1 + (n-1) d2 + ... + dn (the sum of
// the a's after each byte), both modulo 65521; the value is b * 65536 + a.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace polycryst::toolkit {

// How the data is laid out, for the matcher: rows of rowBytes bytes of pixels of
// pixelBytes bytes; rowBytes 0 for data without rows.
struct DataRows {
  std::size_t rowBytes = 0;
  std::size_t pixelBytes = 0;
};

// Appends the zlib stream of data to out.
void AppendZlibStream(std::span<const std::uint8_t> data, DataRows rows, std::string& out);

std::uint32_t Adler32(std::span<const std::uint8_t> bytes);

// The length of each symbol's code (0 for none) for the frequencies: a Huffman code whose
// codes are at most maxBits long (maxBits 7 or 15) and which fills the code space, as
// decoders want: with fewer than two symbols used, symbols never used fill it.
void HuffmanCodeLengths(std::span<const std::uint32_t> freqs, int maxBits, std::span<std::uint8_t> lengths);

}  // namespace polycryst::toolkit
