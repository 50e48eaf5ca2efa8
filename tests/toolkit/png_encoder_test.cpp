// The PNG encoder against libpng and zlib: what it writes must read back pixel for pixel,
// and the stream must be the one the header describes. Native builds only (the readers).

#include "toolkit/png_encoder.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/png_reader.hpp"

namespace polycryst::toolkit {
namespace {

using ByteVector = std::vector<std::uint8_t>;

std::uint32_t BigEndian(std::string_view s, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<std::uint8_t>(s[at + i]);
  return v;
}

// The zlib stream of the IDAT chunks, after checking the chunks' order, lengths and CRCs.
std::string ZlibStream(std::string_view png) {
  std::string stream;
  std::vector<std::string> types;
  EXPECT_EQ(png.substr(0, 8), std::string_view("\x89PNG\r\n\x1a\n", 8));
  for (std::size_t at = 8; at < png.size();) {
    const std::uint32_t length = png.size() - at >= 4 ? BigEndian(png, at) : 0;
    if (png.size() - at < 12 + std::size_t{length}) {
      ADD_FAILURE() << "a chunk cut short at " << at;
      return {};
    }
    const std::string_view typeAndData = png.substr(at + 4, 4 + std::size_t{length});
    types.emplace_back(typeAndData.substr(0, 4));
    const auto crc =
        crc32(0, reinterpret_cast<const Bytef*>(typeAndData.data()), static_cast<uInt>(typeAndData.size()));
    EXPECT_EQ(BigEndian(png, at + 8 + length), crc) << types.back();
    if (types.back() == "IDAT") stream += typeAndData.substr(4);
    at += 12 + std::size_t{length};
  }
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  return stream;
}

// The filtered rows the stream holds; empty if zlib finds the stream bad or the size wrong.
ByteVector Inflated(const std::string& stream, std::size_t expectedSize) {
  ByteVector out(expectedSize + 1);  // one more, to see a stream that runs long
  uLongf size = static_cast<uLongf>(out.size());
  const int status =
      uncompress(out.data(), &size, reinterpret_cast<const Bytef*>(stream.data()), static_cast<uLong>(stream.size()));
  EXPECT_EQ(status, Z_OK) << "zlib: " << status;
  EXPECT_EQ(size, expectedSize);
  if (status != Z_OK || size != expectedSize) return {};
  out.resize(size);
  return out;
}

Picture Generated(int width, int height, const std::function<Rgb(int x, int y)>& colour) {
  Picture p(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) p.SetPixel(x, y, colour(x, y));
  }
  return p;
}

std::function<Rgb(int, int)> Noise(unsigned seed) {
  auto engine = std::make_shared<std::mt19937>(seed);
  return [engine](int, int) {
    const std::uint32_t v = (*engine)();
    return Rgb{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16)};
  };
}

// Random first row and column, every other pixel the floored mean of its left and upper
// neighbours: the rows the Average filter turns to zeros.
Picture MeanOfNeighbours(int width, int height) {
  Picture p = Generated(width, height, Noise(7));
  for (int y = 1; y < height; ++y) {
    for (int x = 1; x < width; ++x) {
      const Rgb a = p.Pixel(x - 1, y);
      const Rgb b = p.Pixel(x, y - 1);
      p.SetPixel(x, y,
                 {static_cast<std::uint8_t>((a.r + b.r) / 2), static_cast<std::uint8_t>((a.g + b.g) / 2),
                  static_cast<std::uint8_t>((a.b + b.b) / 2)});
    }
  }
  return p;
}

// Random rows of 500 pixels (1501 bytes with the filter type) repeating every `period` rows.
Picture RepeatingRows(int period) {
  const Picture tile = Generated(500, period, Noise(11));
  return Generated(500, 4 * period, [&](int x, int y) { return tile.Pixel(x, y % period); });
}

Picture Golden(const std::string& batch, int slot) {
  const std::string path =
      std::string(POLYCRYST_TEST_DATA) + "/golden/" + batch + "/slot" + std::to_string(slot) + ".png";
  auto picture = testing::ReadPng(path);
  EXPECT_TRUE(picture) << path;
  return picture ? *picture : Picture();
}

struct Case {
  std::string what;
  Picture picture;
  std::size_t maxSize;  // of the file: about what it takes now, to show a loss
};

// Every filter and every kind of block; matches short and long, near, a row up and as far
// as the window reaches; the reference field pictures, which libpng at its defaults writes
// in 187767, 219616, 93395, 26885 and 139965 bytes.
std::vector<Case> Cases() {
  const auto raw = [](int width, int height) { return static_cast<std::size_t>(height * (3 * width + 1)); };
  return {
      {"1 x 1", Picture(1, 1, {200, 100, 50}), 70},
      {"one row, odd width", Generated(7, 1, Noise(1)), 90},
      {"one column", Generated(1, 9, Noise(2)), 105},
      {"uniform", Picture(500, 500, White), 1500},
      {"noise: stored blocks", Generated(211, 67, Noise(3)), raw(211, 67) + 100},
      {"horizontal gradient",
       Generated(255, 40,
                 [](int x, int) {
                   return Rgb{std::uint8_t(x), 0, std::uint8_t(255 - x)};
                 }),
       200},
      {"vertical gradient",
       Generated(33, 256,
                 [](int, int y) {
                   return Rgb{0, std::uint8_t(y), 9};
                 }),
       200},
      {"diagonal gradient",
       Generated(301, 199,
                 [](int x, int y) {
                   return Rgb{std::uint8_t(x + y), 40, 0};
                 }),
       500},
      {"mean of neighbours", MeanOfNeighbours(123, 45), 900},
      {"rows repeating within the window", RepeatingRows(21), raw(500, 21) + 2500},
      {"rows repeating beyond the window", RepeatingRows(22), raw(500, 88) + 200},
      {"spherulites", Golden("default-spherulites", 1), 175000},
      {"spherulites, plate on", Golden("large-field-plate-on", 1), 225000},
      {"cylindrites, plate on", Golden("large-field-plate-on", 2), 64000},
      {"cylindrites", Golden("small-field-mixed", 1), 21000},
      {"spherulites, small field", Golden("small-field-mixed", 2), 131000},
  };
}

TEST(PngEncoder, LibpngReadsBackEveryPixel) {
  std::set<int> filters;
  std::set<int> firstBlocks;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    const std::string png = EncodePng(c.picture);
    const auto decoded = testing::DecodePng(png);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(*decoded == c.picture);

    const std::size_t rowBytes = c.picture.Stride() + 1;
    const std::size_t rawSize = rowBytes * static_cast<std::size_t>(c.picture.Height());
    const std::string stream = ZlibStream(png);
    ASSERT_GE(stream.size(), 3u);
    const ByteVector rows = Inflated(stream, rawSize);
    for (std::size_t at = 0; at < rows.size(); at += rowBytes) filters.insert(rows[at]);
    firstBlocks.insert((static_cast<std::uint8_t>(stream[2]) >> 1) & 3);
    EXPECT_LE(png.size(), c.maxSize);
  }
  EXPECT_EQ(filters, (std::set<int>{0, 1, 2, 3, 4})) << "None, Sub, Up, Average and Paeth";
  EXPECT_EQ(firstBlocks, (std::set<int>{0, 1, 2})) << "stored, fixed and dynamic blocks";
}

TEST(PngEncoder, APictureWithoutPixelsHasNoFile) {
  EXPECT_EQ(EncodePng(Picture()), "");
  EXPECT_EQ(EncodePng(Picture(0, 5)), "");
  EXPECT_EQ(EncodePng(Picture(5, 0)), "");
}

TEST(PngEncoder, CrcIsZlibs) {
  const std::string_view check = "123456789";
  EXPECT_EQ(Crc32({reinterpret_cast<const std::uint8_t*>(check.data()), check.size()}), 0xCBF43926u);
  EXPECT_EQ(Crc32({}), 0u);
  ByteVector data(100000);
  std::mt19937 engine(5);
  for (auto& b : data) b = static_cast<std::uint8_t>(engine());
  EXPECT_EQ(Crc32(data), crc32(0, data.data(), static_cast<uInt>(data.size())));
}

}  // namespace
}  // namespace polycryst::toolkit
