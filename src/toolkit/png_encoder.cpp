#include "toolkit/png_encoder.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "toolkit/deflate.hpp"

namespace polycryst::toolkit {

namespace {

using Bytes = std::span<const std::uint8_t>;

Bytes AsBytes(const std::string& s, std::size_t from) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()) + from, s.size() - from};
}

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

// ---------------------------------------------------------------- row filters

constexpr int PixelBytes = 3;

int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// What filter `type` predicts from the bytes left (a), above (b) and above left (c).
int Prediction(int type, int a, int b, int c) {
  switch (type) {
    case 1:
      return a;
    case 2:
      return b;
    case 3:
      return (a + b) >> 1;
    case 4:
      return Paeth(a, b, c);
    default:
      return 0;
  }
}

// |d| of a filtered byte read as signed, the heuristic's measure.
int Magnitude(int d) {
  const int v = d & 0xFF;
  return v < 128 ? v : 256 - v;
}

// The filter type byte and the row filtered by the filter whose bytes sum to the least.
void FilterRow(Bytes row, Bytes above, std::uint8_t* out) {
  std::array<std::uint32_t, 5> cost{};
  for (std::size_t i = 0; i < row.size(); ++i) {
    const int x = row[i];
    const int a = i >= PixelBytes ? row[i - PixelBytes] : 0;
    const int b = above[i];
    const int c = i >= PixelBytes ? above[i - PixelBytes] : 0;
    cost[0] += static_cast<std::uint32_t>(Magnitude(x));
    cost[1] += static_cast<std::uint32_t>(Magnitude(x - a));
    cost[2] += static_cast<std::uint32_t>(Magnitude(x - b));
    cost[3] += static_cast<std::uint32_t>(Magnitude(x - ((a + b) >> 1)));
    cost[4] += static_cast<std::uint32_t>(Magnitude(x - Paeth(a, b, c)));
  }
  const int type = static_cast<int>(std::min_element(cost.begin(), cost.end()) - cost.begin());
  out[0] = static_cast<std::uint8_t>(type);
  for (std::size_t i = 0; i < row.size(); ++i) {
    const int a = i >= PixelBytes ? row[i - PixelBytes] : 0;
    const int c = i >= PixelBytes ? above[i - PixelBytes] : 0;
    out[i + 1] = static_cast<std::uint8_t>(row[i] - Prediction(type, a, above[i], c));
  }
}

// The image data before compression, each row as its filter type and filtered bytes:
// the filter of least cost for each row, or None for all.
void FillRows(const Picture& picture, bool filtered, std::vector<std::uint8_t>& rows) {
  const std::size_t stride = picture.Stride();
  const auto height = static_cast<std::size_t>(picture.Height());
  rows.resize(height * (stride + 1));
  const std::vector<std::uint8_t> zeros(filtered ? stride : 0);  // above the first row
  const Bytes pixels = picture.Bytes();
  for (std::size_t y = 0; y < height; ++y) {
    std::uint8_t* out = rows.data() + y * (stride + 1);
    const Bytes row = pixels.subspan(y * stride, stride);
    if (filtered) {
      FilterRow(row, y == 0 ? Bytes(zeros) : pixels.subspan((y - 1) * stride, stride), out);
    } else {
      out[0] = 0;
      std::copy(row.begin(), row.end(), out + 1);
    }
  }
}

// ---------------------------------------------------------------- chunks

void AppendU32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// Appends a chunk's length and type; returns where its data starts.
std::size_t BeginChunk(std::string& out, const char (&type)[5]) {
  AppendU32(out, 0);
  out.append(type, 4);
  return out.size();
}

// Fills in the length of the chunk whose data starts at `data` and appends its CRC.
void EndChunk(std::string& out, std::size_t data) {
  const auto length = static_cast<std::uint32_t>(out.size() - data);
  for (int i = 0; i < 4; ++i) out[data - 8 + i] = static_cast<char>((length >> (24 - 8 * i)) & 0xFF);
  AppendU32(out, Crc32(AsBytes(out, data - 4)));
}

// The file of the picture whose rows, filtered, are `rows`.
std::string PngFile(const Picture& picture, Bytes rows) {
  std::string png;
  png.reserve(rows.size() / 4 + 64);
  png += "\x89PNG\r\n\x1a\n";

  const std::size_t header = BeginChunk(png, "IHDR");
  AppendU32(png, static_cast<std::uint32_t>(picture.Width()));
  AppendU32(png, static_cast<std::uint32_t>(picture.Height()));
  png += std::string_view("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, adaptive filters, no interlace
  EndChunk(png, header);

  const std::size_t data = BeginChunk(png, "IDAT");
  AppendZlibStream(rows, {picture.Stride() + 1, PixelBytes}, png);
  EndChunk(png, data);

  EndChunk(png, BeginChunk(png, "IEND"));
  return png;
}

}  // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  static constexpr std::array<std::uint32_t, 256> Table = MakeCrcTable();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const std::uint8_t b : bytes) crc = Table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::string EncodePng(const Picture& picture) {
  if (picture.Width() <= 0 || picture.Height() <= 0) return {};
  std::vector<std::uint8_t> rows;
  std::string best;
  for (const bool filtered : {true, false}) {
    FillRows(picture, filtered, rows);
    std::string png = PngFile(picture, rows);
    if (best.empty() || png.size() < best.size()) best = std::move(png);
  }
  return best;
}

}  // namespace polycryst::toolkit
