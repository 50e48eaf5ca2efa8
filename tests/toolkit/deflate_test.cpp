// The zlib streams of the toolkit's compressor, read back by zlib itself. Native builds
// only (zlib).

#include "toolkit/deflate.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace polycryst::toolkit {
namespace {

using ByteVector = std::vector<std::uint8_t>;

ByteVector Random(std::size_t n, unsigned seed) {
  std::mt19937 engine(seed);
  ByteVector v(n);
  for (auto& b : v) b = static_cast<std::uint8_t>(engine());
  return v;
}

ByteVector Joined(ByteVector a, const ByteVector& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Random bytes, then their first 2000 again `distance` bytes after: a match exactly that far back.
ByteVector RepeatedAfter(std::size_t distance) {
  const ByteVector start = Random(distance, 3);
  return Joined(start, ByteVector(start.begin(), start.begin() + 2000));
}

// Bytes 0..n-1 in proportion to the Fibonacci numbers, shuffled: a skewed mixture of
// literals and short matches.
ByteVector Skewed(int n) {
  ByteVector v;
  std::size_t a = 1;
  std::size_t b = 1;
  for (int k = 0; k < n; ++k, b = std::exchange(a, b) + b) v.insert(v.end(), a, static_cast<std::uint8_t>(k));
  std::shuffle(v.begin(), v.end(), std::mt19937(4));
  return v;
}

// Rows of 500 pixels (and a leading byte, as a PNG's) in flat bands of five colours whose
// edges lean a pixel a row: the hash chains fill up inside the bands, and only the row
// above continues a match across an edge.
ByteVector LeaningBands(int rows) {
  const ByteVector colours = Random(15, 8);
  ByteVector v;
  for (int y = 0; y < rows; ++y) {
    v.push_back(0);
    for (int x = 0; x < 500; ++x) {
      const auto colour = colours.begin() + 3 * (((x + y) / 100) % 5);
      v.insert(v.end(), colour, colour + 3);
    }
  }
  return v;
}

ByteVector Inflated(const std::string& stream, std::size_t expectedSize) {
  ByteVector out(expectedSize + 1);  // one more, to see a stream that runs long
  uLongf size = static_cast<uLongf>(out.size());
  const int status =
      uncompress(out.data(), &size, reinterpret_cast<const Bytef*>(stream.data()), static_cast<uLong>(stream.size()));
  EXPECT_EQ(status, Z_OK) << "zlib: " << status;
  out.resize(status == Z_OK ? size : 0);
  return out;
}

TEST(Deflate, ZlibReadsBackEveryStream) {
  struct Case {
    const char* what;
    ByteVector data;
    DataRows rows;
    std::size_t maxSize;  // of the stream
  };
  const Case cases[] = {
      {"nothing", {}, {}, 8},
      {"one byte", {42}, {}, 9},
      {"one byte repeated: matches of 258 one back", ByteVector(200000, 7), {}, 400},
      {"random: stored blocks", Random(100000, 1), {}, 100100},
      {"a match exactly 32 KiB back", RepeatedAfter(32768), {}, 32768 + 100},
      {"32 KiB and one byte back: none", RepeatedAfter(32769), {}, 40000},
      {"skewed: dynamic codes of many lengths", Skewed(22), {}, 18200},  // zlib -9 18089 for a like shuffle
      {"leaning bands", LeaningBands(60), {1501, 3}, 700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string stream = "before";  // appended to, not replaced
    AppendZlibStream(c.data, c.rows, stream);
    ASSERT_EQ(stream.substr(0, 6), "before");
    stream.erase(0, 6);
    EXPECT_TRUE(Inflated(stream, c.data.size()) == c.data);
    EXPECT_LE(stream.size(), c.maxSize);
  }
  // Told nothing of the rows, the matcher finds the bands' edges only on its chains.
  std::string withoutRows;
  AppendZlibStream(LeaningBands(60), {}, withoutRows);
  EXPECT_GT(withoutRows.size(), 1000u);
}

TEST(Deflate, AdlerIsZlibs) {
  const std::string_view wikipedia = "Wikipedia";
  EXPECT_EQ(Adler32({reinterpret_cast<const std::uint8_t*>(wikipedia.data()), wikipedia.size()}), 0x11E60398u);
  EXPECT_EQ(Adler32({}), 1u);
  // Long enough for the sums to be reduced on the way, the largest bytes the worst case.
  for (const ByteVector& data : {ByteVector(100000, 0xFF), Random(100000, 2)}) {
    EXPECT_EQ(Adler32(data), adler32(1, data.data(), static_cast<uInt>(data.size())));
  }
}

// Each used symbol has a code, none longer than the limit, the codes fill the code space
// exactly (no decoder takes an incomplete or oversubscribed code), and a rarer symbol
// never has the shorter code.
TEST(Deflate, HuffmanCodeLengthsMakeACompleteCodeWithinTheLimit) {
  const auto fibonacci = [](std::size_t n) {
    std::vector<std::uint32_t> f(n, 1);
    for (std::size_t i = 2; i < n; ++i) f[i] = f[i - 1] + f[i - 2];
    return f;
  };
  struct Case {
    const char* what;
    std::vector<std::uint32_t> freqs;
    int maxBits;
    std::vector<std::uint8_t> expected;  // empty: only the rules above
  };
  std::vector<std::uint32_t> oneUsed(30, 0);
  oneUsed[5] = 9;
  const Case cases[] = {
      {"small", {1, 1, 2, 4}, 15, {3, 3, 2, 1}},
      {"unused symbols", {0, 5, 0, 5, 0}, 15, {0, 1, 0, 1, 0}},
      {"one symbol used: a partner fills the space", oneUsed, 15, {}},
      {"none used", std::vector<std::uint32_t>(19, 0), 7, {1, 1}},
      {"equal frequencies", std::vector<std::uint32_t>(286, 3), 15, {}},
      {"Fibonacci, 30 symbols: a tree 29 deep", fibonacci(30), 15, {}},
      {"Fibonacci, 19 symbols: the code length code's limit", fibonacci(19), 7, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> lengths(c.freqs.size(), 99);
    HuffmanCodeLengths(c.freqs, c.maxBits, lengths);
    if (!c.expected.empty()) {
      std::vector<std::uint8_t> expected = c.expected;
      expected.resize(lengths.size());
      EXPECT_EQ(lengths, expected);
    }
    std::uint64_t space = 0;
    for (std::size_t s = 0; s < lengths.size(); ++s) {
      EXPECT_LE(lengths[s], c.maxBits);
      if (c.freqs[s] > 0) {
        EXPECT_GT(lengths[s], 0) << "symbol " << s;
      }
      if (lengths[s] > 0) space += std::uint64_t{1} << (c.maxBits - lengths[s]);
      for (std::size_t t = 0; t < lengths.size(); ++t) {
        if (c.freqs[s] < c.freqs[t] && c.freqs[s] > 0) {
          EXPECT_GE(lengths[s], lengths[t]) << s << " " << t;
        }
      }
    }
    EXPECT_EQ(space, std::uint64_t{1} << c.maxBits);
  }
}

}  // namespace
}  // namespace polycryst::toolkit
