#include "toolkit/deflate.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

namespace polycryst::toolkit {

namespace {

using Bytes = std::span<const std::uint8_t>;

// ---------------------------------------------------------------- bits

// Deflate's bit order: each value lowest bit first, bytes filled from their lowest bit.
class BitWriter {
 public:
  explicit BitWriter(std::string& out) : out_(out) {}

  void Put(std::uint32_t value, int count) {
    bits_ |= static_cast<std::uint64_t>(value) << count_;
    count_ += count;
    while (count_ >= 8) {
      out_ += static_cast<char>(bits_ & 0xFF);
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  void AlignToByte() {
    if (count_ > 0) Put(0, 8 - count_);
  }
  void PutAlignedBytes(Bytes bytes) { out_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size()); }

 private:
  std::string& out_;
  std::uint64_t bits_ = 0;
  int count_ = 0;
};

// ---------------------------------------------------------------- Huffman codes

constexpr int MaxCodeBits = 15;
constexpr int MaxCodeLengthBits = 7;
constexpr int LiteralSymbols = 286;  // 0-255 bytes, 256 end of block, 257-285 lengths
constexpr int DistanceSymbols = 30;
constexpr int CodeLengthSymbols = 19;
constexpr int EndOfBlock = 256;

struct HuffmanCode {
  int size = 0;                             // symbols of the alphabet
  std::array<std::uint8_t, 288> lengths{};  // 0 for a symbol without a code
  std::array<std::uint16_t, 288> codes{};   // bit-reversed, as BitWriter puts them
};

std::uint16_t Reversed(std::uint32_t code, int bits) {
  std::uint32_t r = 0;
  for (int i = 0; i < bits; ++i, code >>= 1) r = (r << 1) | (code & 1);
  return static_cast<std::uint16_t>(r);
}

// The canonical codes for the lengths: shorter codes first, equal lengths in symbol order.
void AssignCodes(HuffmanCode& code) {
  std::array<std::uint32_t, MaxCodeBits + 1> count{};
  for (int s = 0; s < code.size; ++s) ++count[code.lengths[s]];
  count[0] = 0;
  std::array<std::uint32_t, MaxCodeBits + 1> next{};
  for (int bits = 1; bits <= MaxCodeBits; ++bits) next[bits] = (next[bits - 1] + count[bits - 1]) << 1;
  for (int s = 0; s < code.size; ++s) {
    const int bits = code.lengths[s];
    if (bits > 0) code.codes[s] = Reversed(next[bits]++, bits);
  }
}

}  // namespace

void HuffmanCodeLengths(std::span<const std::uint32_t> freqs, int maxBits, std::span<std::uint8_t> lengths) {
  const int size = static_cast<int>(freqs.size());
  std::fill(lengths.begin(), lengths.end(), std::uint8_t{0});
  std::array<std::uint16_t, 288> symbols{};
  int used = 0;
  for (int s = 0; s < size; ++s) {
    if (freqs[s] > 0) symbols[used++] = static_cast<std::uint16_t>(s);
  }
  // Two codes at least: a lone symbol gets a partner, never written, so that the code is complete.
  for (int s = 0; used < 2; ++s) {
    if (freqs[s] == 0) symbols[used++] = static_cast<std::uint16_t>(s);
  }
  std::sort(symbols.begin(), symbols.begin() + used,
            [&](int x, int y) { return freqs[x] != freqs[y] ? freqs[x] < freqs[y] : x < y; });
  // Two queues: the leaves by weight, then the inner nodes, which are made in order of weight.
  std::array<std::uint32_t, 2 * 288> weight{};
  std::array<std::uint16_t, 2 * 288> parent{};
  for (int i = 0; i < used; ++i) weight[i] = freqs[symbols[i]];
  int leaf = 0;
  int inner = used;
  int made = used;
  const auto lightest = [&] {
    return leaf < used && (inner == made || weight[leaf] <= weight[inner]) ? leaf++ : inner++;
  };
  for (; made < 2 * used - 1; ++made) {
    const int x = lightest();
    const int y = lightest();
    weight[made] = weight[x] + weight[y];
    parent[x] = parent[y] = static_cast<std::uint16_t>(made);
  }
  std::array<std::uint16_t, 2 * 288> depth{};
  for (int i = made - 2; i >= 0; --i) depth[i] = static_cast<std::uint16_t>(depth[parent[i]] + 1);
  // Codes too long move up to maxBits; then, while the lengths claim more than the whole
  // code space, a code at maxBits goes and a shorter one splits in two one bit longer.
  std::array<std::uint32_t, MaxCodeBits + 1> count{};
  for (int i = 0; i < used; ++i) ++count[std::min<int>(depth[i], maxBits)];
  std::uint32_t space = 0;
  for (int bits = 1; bits <= maxBits; ++bits) space += count[bits] << (maxBits - bits);
  for (; space > (1u << maxBits); --space) {
    --count[maxBits];
    for (int bits = maxBits - 1; bits > 0; --bits) {
      if (count[bits] > 0) {
        --count[bits];
        count[bits + 1] += 2;
        break;
      }
    }
  }
  // The rarest symbols take the longest codes.
  int next = 0;
  for (int bits = maxBits; bits > 0; --bits) {
    for (std::uint32_t k = 0; k < count[bits]; ++k) lengths[symbols[next++]] = static_cast<std::uint8_t>(bits);
  }
}

namespace {

HuffmanCode BuildCode(std::span<const std::uint32_t> freqs, int maxBits) {
  HuffmanCode code;
  code.size = static_cast<int>(freqs.size());
  HuffmanCodeLengths(freqs, maxBits, std::span(code.lengths).first(freqs.size()));
  AssignCodes(code);
  return code;
}

HuffmanCode FixedLiteralCode() {
  HuffmanCode code;
  code.size = 288;
  for (int s = 0; s < 288; ++s) code.lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
  AssignCodes(code);
  return code;
}

HuffmanCode FixedDistanceCode() {
  HuffmanCode code;
  code.size = DistanceSymbols;
  std::fill_n(code.lengths.begin(), DistanceSymbols, 5);
  AssignCodes(code);
  return code;
}

// ---------------------------------------------------------------- literals and matches

constexpr std::size_t WindowSize = 32768;
constexpr int MinMatch = 3;
constexpr int MaxMatch = 258;

// A literal byte (distance 0) or a match of `length` bytes `distance` bytes back.
struct Token {
  std::uint16_t length;  // the byte of a literal
  std::uint16_t distance;
};

// A length or distance as deflate writes it: a symbol, then extra bits for the offset
// within the symbol's range.
struct Symbol {
  int code;
  int extraBits;
  std::uint32_t extra;
};

Symbol LengthSymbol(int length) {
  if (length == MaxMatch) return {285, 0, 0};
  const int l = length - MinMatch;
  if (l < 8) return {257 + l, 0, 0};
  // Four symbols for each power of two from 8 on, told apart by the two bits below the top one.
  const int top = std::bit_width(static_cast<unsigned>(l)) - 1;
  const int extraBits = top - 2;
  return {257 + 4 * (top - 1) + ((l >> extraBits) & 3), extraBits,
          static_cast<std::uint32_t>(l & ((1 << extraBits) - 1))};
}

Symbol DistanceSymbol(int distance) {
  const int d = distance - 1;
  if (d < 4) return {d, 0, 0};
  // Two symbols for each power of two from 4 on, told apart by the bit below the top one.
  const int top = std::bit_width(static_cast<unsigned>(d)) - 1;
  const int extraBits = top - 1;
  return {2 * top + ((d >> extraBits) & 1), extraBits, static_cast<std::uint32_t>(d & ((1 << extraBits) - 1))};
}

int LengthExtraBits(int code) { return code >= 265 && code < 285 ? (code - 261) / 4 : 0; }
int DistanceExtraBits(int code) { return code < 4 ? 0 : code / 2 - 1; }

struct Frequencies {
  std::array<std::uint32_t, LiteralSymbols> literals{};
  std::array<std::uint32_t, DistanceSymbols> distances{};
};

Frequencies Count(std::span<const Token> tokens) {
  Frequencies f;
  for (const Token& t : tokens) {
    if (t.distance == 0) {
      ++f.literals[t.length];
    } else {
      ++f.literals[LengthSymbol(t.length).code];
      ++f.distances[DistanceSymbol(t.distance).code];
    }
  }
  ++f.literals[EndOfBlock];
  return f;
}

// The bits of a block's tokens and end, without its header.
std::uint64_t DataBits(const Frequencies& f, const HuffmanCode& literals, const HuffmanCode& distances) {
  std::uint64_t bits = 0;
  for (int s = 0; s < LiteralSymbols; ++s) {
    bits += std::uint64_t{f.literals[s]} * (literals.lengths[s] + (s > EndOfBlock ? LengthExtraBits(s) : 0));
  }
  for (int s = 0; s < DistanceSymbols; ++s) {
    bits += std::uint64_t{f.distances[s]} * (distances.lengths[s] + DistanceExtraBits(s));
  }
  return bits;
}

void WriteTokens(BitWriter& out, std::span<const Token> tokens, const HuffmanCode& literals,
                 const HuffmanCode& distances) {
  for (const Token& t : tokens) {
    if (t.distance == 0) {
      out.Put(literals.codes[t.length], literals.lengths[t.length]);
      continue;
    }
    const Symbol length = LengthSymbol(t.length);
    out.Put(literals.codes[length.code], literals.lengths[length.code]);
    out.Put(length.extra, length.extraBits);
    const Symbol distance = DistanceSymbol(t.distance);
    out.Put(distances.codes[distance.code], distances.lengths[distance.code]);
    out.Put(distance.extra, distance.extraBits);
  }
  out.Put(literals.codes[EndOfBlock], literals.lengths[EndOfBlock]);
}

// ---------------------------------------------------------------- dynamic block header

// One symbol of the code lengths: 0-15 a length; 16 the previous length 3-6 times, 17
// zero 3-10 times, 18 zero 11-138 times, the count less its minimum in `extra`.
struct CodeLengthItem {
  std::uint8_t symbol;
  std::uint8_t extra;
};

constexpr std::array<int, CodeLengthSymbols> CodeLengthExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                    0, 0, 0, 0, 0, 0, 2, 3, 7};
// The order in which the code length code's own lengths are written, the rarely used last.
constexpr std::array<int, CodeLengthSymbols> CodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                                11, 4,  12, 3, 13, 2, 14, 1, 15};

struct DynamicCodes {
  HuffmanCode literals;
  HuffmanCode distances;
  HuffmanCode codeLengths;
  int literalCount = 0;     // HLIT + 257
  int distanceCount = 0;    // HDIST + 1
  int codeLengthCount = 0;  // HCLEN + 4
  std::array<CodeLengthItem, LiteralSymbols + DistanceSymbols> items{};
  int itemCount = 0;
};

// The lengths of both codes as one run-length coded sequence (a run may cross from one to the other).
void RunLengths(DynamicCodes& d) {
  std::array<std::uint8_t, LiteralSymbols + DistanceSymbols> lengths{};
  std::copy_n(d.literals.lengths.begin(), d.literalCount, lengths.begin());
  std::copy_n(d.distances.lengths.begin(), d.distanceCount, lengths.begin() + d.literalCount);
  const std::size_t total = static_cast<std::size_t>(d.literalCount + d.distanceCount);
  const auto add = [&](int symbol, std::size_t extra) {
    d.items[d.itemCount++] = {static_cast<std::uint8_t>(symbol), static_cast<std::uint8_t>(extra)};
  };
  for (std::size_t i = 0; i < total;) {
    const int length = lengths[i];
    std::size_t run = 1;
    while (i + run < total && lengths[i + run] == length) ++run;
    i += run;
    if (length == 0) {
      for (; run >= 11; run -= std::min<std::size_t>(run, 138)) add(18, std::min<std::size_t>(run, 138) - 11);
      if (run >= 3) add(17, std::exchange(run, 0) - 3);
    } else {
      add(length, 0);
      for (--run; run >= 3; run -= std::min<std::size_t>(run, 6)) add(16, std::min<std::size_t>(run, 6) - 3);
    }
    for (; run > 0; --run) add(length, 0);
  }
}

DynamicCodes MakeDynamicCodes(const Frequencies& f) {
  DynamicCodes d;
  d.literals = BuildCode(f.literals, MaxCodeBits);
  d.distances = BuildCode(f.distances, MaxCodeBits);
  d.literalCount = LiteralSymbols;
  while (d.literalCount > 257 && d.literals.lengths[d.literalCount - 1] == 0) --d.literalCount;
  d.distanceCount = DistanceSymbols;
  while (d.distanceCount > 1 && d.distances.lengths[d.distanceCount - 1] == 0) --d.distanceCount;
  RunLengths(d);
  std::array<std::uint32_t, CodeLengthSymbols> freqs{};
  for (int i = 0; i < d.itemCount; ++i) ++freqs[d.items[i].symbol];
  d.codeLengths = BuildCode(freqs, MaxCodeLengthBits);
  d.codeLengthCount = CodeLengthSymbols;
  while (d.codeLengthCount > 4 && d.codeLengths.lengths[CodeLengthOrder[d.codeLengthCount - 1]] == 0) {
    --d.codeLengthCount;
  }
  return d;
}

std::uint64_t HeaderBits(const DynamicCodes& d) {
  std::uint64_t bits = 5 + 5 + 4 + 3 * static_cast<std::uint64_t>(d.codeLengthCount);
  for (int i = 0; i < d.itemCount; ++i) {
    const int s = d.items[i].symbol;
    bits += static_cast<std::uint64_t>(d.codeLengths.lengths[s] + CodeLengthExtraBits[s]);
  }
  return bits;
}

void WriteHeader(BitWriter& out, const DynamicCodes& d) {
  out.Put(static_cast<std::uint32_t>(d.literalCount - 257), 5);
  out.Put(static_cast<std::uint32_t>(d.distanceCount - 1), 5);
  out.Put(static_cast<std::uint32_t>(d.codeLengthCount - 4), 4);
  for (int i = 0; i < d.codeLengthCount; ++i) out.Put(d.codeLengths.lengths[CodeLengthOrder[i]], 3);
  for (int i = 0; i < d.itemCount; ++i) {
    const CodeLengthItem item = d.items[i];
    out.Put(d.codeLengths.codes[item.symbol], d.codeLengths.lengths[item.symbol]);
    out.Put(item.extra, CodeLengthExtraBits[item.symbol]);
  }
}

// ---------------------------------------------------------------- deflate

// How many bytes, up to limit, a and b have in common at their start; eight at a time where
// the first difference's place is the lowest set bit's.
std::size_t CommonLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit) {
  std::size_t n = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; n + 8 <= limit; n += 8) {
      std::uint64_t x = 0;
      std::uint64_t y = 0;
      std::memcpy(&x, a + n, 8);
      std::memcpy(&y, b + n, 8);
      if (x != y) return n + static_cast<std::size_t>(std::countr_zero(x ^ y)) / 8;
    }
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

// Where to look for a match: earlier places of the same 4 bytes, newest (nearest, the
// cheapest to write) first, linked through the last 32 KiB; then, unless one of them was
// long enough, the places one row up and a pixel to either side, where a picture most
// often repeats itself. Hashing 4 bytes rather than 3 keeps off the chains the many
// places that share only 3 bytes, which in pictures seldom pay.
class MatchFinder {
 public:
  MatchFinder(Bytes data, DataRows rows)
      : data_(data), rows_(rows), head_(std::size_t{1} << HashBits), previous_(WindowSize) {}

  // Puts the places before `end` that still have 4 bytes on their chains.
  void InsertUpTo(std::size_t end) {
    for (; inserted_ < end; ++inserted_) {
      if (inserted_ + HashedBytes > data_.size()) continue;
      std::uint32_t& head = head_[Hash(inserted_)];
      previous_[inserted_ % WindowSize] = head;
      head = static_cast<std::uint32_t>(inserted_ + 1);
    }
  }

  // The longest match for the bytes at pos, trying at most `chain` places of the chain;
  // length 0 if none pays.
  Token Longest(std::size_t pos, int chain) const {
    const std::size_t limit = std::min<std::size_t>(data_.size() - pos, MaxMatch);
    if (limit < MinMatch) return {0, 0};
    const std::uint8_t* here = data_.data() + pos;
    const std::size_t enough = std::min(limit, NiceMatch);
    Token best{0, 0};
    const auto tryPlace = [&](std::size_t distance) {
      const std::uint8_t* there = here - distance;
      if (best.length >= enough || there[best.length] != here[best.length]) return;
      const std::size_t length = CommonLength(here, there, limit);
      if (length > best.length) best = {static_cast<std::uint16_t>(length), static_cast<std::uint16_t>(distance)};
    };
    std::uint32_t link = limit >= HashedBytes ? head_[Hash(pos)] : 0;
    for (; link != 0 && best.length < enough && chain-- > 0; link = previous_[(link - 1) % WindowSize]) {
      if (pos - (link - 1) > WindowSize) break;
      tryPlace(pos - (link - 1));
    }
    if (rows_.rowBytes > rows_.pixelBytes) {
      for (const std::size_t distance :
           {rows_.rowBytes, rows_.rowBytes - rows_.pixelBytes, rows_.rowBytes + rows_.pixelBytes}) {
        if (distance <= pos && distance <= WindowSize) tryPlace(distance);
      }
    }
    // Three bytes far back cost more as a match than as literals.
    if (best.length < MinMatch || (best.length == MinMatch && best.distance > 4096)) return {0, 0};
    return best;
  }

 private:
  static constexpr int HashBits = 15;
  static constexpr std::size_t HashedBytes = 4;
  static constexpr std::size_t NiceMatch = 258;  // a match this long ends the search

  std::size_t Hash(std::size_t pos) const {
    std::uint32_t prefix = 0;
    for (std::size_t i = 0; i < HashedBytes; ++i) prefix |= std::uint32_t{data_[pos + i]} << (8 * i);
    return (prefix * 0x9E3779B1u) >> (32 - HashBits);
  }

  Bytes data_;
  DataRows rows_;
  std::vector<std::uint32_t> head_;      // place + 1 of the newest place of each hash, 0 for none
  std::vector<std::uint32_t> previous_;  // the same for the place before, by place modulo the window
  std::size_t inserted_ = 0;
};

class Deflater {
 public:
  Deflater(Bytes data, DataRows rows, std::string& out)
      : data_(data),
        rows_(rows),
        out_(out),
        fixedLiterals_(FixedLiteralCode()),
        fixedDistances_(FixedDistanceCode()) {
    tokens_.reserve(BlockTokens);
  }

  // The whole data as deflate blocks, the last one final, ending on a byte boundary.
  void Run() {
    MatchFinder finder(data_, rows_);
    std::size_t pos = 0;
    Token pending{0, 0};  // the match already found at pos, when the last step looked ahead
    bool known = false;
    while (pos < data_.size()) {
      finder.InsertUpTo(pos);
      Token match = known ? pending : finder.Longest(pos, MaxChain);
      known = false;
      // A short match waits one byte in case a longer one starts there.
      if (match.distance != 0 && match.length < LazyBelow && pos + 1 < data_.size()) {
        finder.InsertUpTo(pos + 1);
        pending = finder.Longest(pos + 1, match.length >= GoodMatch ? MaxChain / 4 : MaxChain);
        if (pending.length > match.length) {
          Add({data_[pos], 0}, pos);
          ++pos;
          known = true;
          continue;
        }
      }
      if (match.distance == 0) match = {data_[pos], 0};
      Add(match, pos);
      pos += match.distance == 0 ? 1 : match.length;
    }
    WriteBlock(data_.subspan(blockStart_), true);
    out_.AlignToByte();
  }

 private:
  static constexpr std::size_t BlockTokens = 16384;
  static constexpr int LazyBelow = 32;
  static constexpr int GoodMatch = 8;
  static constexpr int MaxChain = 64;  // places tried per match: speed against size

  void Add(Token t, std::size_t pos) {
    if (tokens_.size() == BlockTokens) {
      WriteBlock(data_.subspan(blockStart_, pos - blockStart_), false);
      blockStart_ = pos;
    }
    tokens_.push_back(t);
  }

  // The tokens so far, which stand for `raw`, as the shortest of the three kinds of block.
  void WriteBlock(Bytes raw, bool final) {
    const Frequencies f = Count(tokens_);
    const DynamicCodes dynamic = MakeDynamicCodes(f);
    const std::uint64_t dynamicBits = HeaderBits(dynamic) + DataBits(f, dynamic.literals, dynamic.distances);
    const std::uint64_t fixedBits = DataBits(f, fixedLiterals_, fixedDistances_);
    const std::uint64_t storedChunks = std::max<std::uint64_t>(1, (raw.size() + 65534) / 65535);
    const std::uint64_t storedBits = 8 * std::uint64_t{raw.size()} + storedChunks * (3 + 7 + 32);
    const std::uint32_t last = final ? 1 : 0;
    if (storedBits < std::min(fixedBits, dynamicBits)) {
      WriteStored(raw, final);
    } else if (fixedBits <= dynamicBits) {
      out_.Put(last | (1 << 1), 3);
      WriteTokens(out_, tokens_, fixedLiterals_, fixedDistances_);
    } else {
      out_.Put(last | (2 << 1), 3);
      WriteHeader(out_, dynamic);
      WriteTokens(out_, tokens_, dynamic.literals, dynamic.distances);
    }
    tokens_.clear();
  }

  // Stored blocks hold at most 65535 bytes each.
  void WriteStored(Bytes raw, bool final) {
    do {
      const std::size_t n = std::min<std::size_t>(raw.size(), 65535);
      out_.Put(final && n == raw.size() ? 1 : 0, 3);
      out_.AlignToByte();
      out_.Put(static_cast<std::uint32_t>(n), 16);
      out_.Put(static_cast<std::uint32_t>(~n & 0xFFFF), 16);
      out_.PutAlignedBytes(raw.first(n));
      raw = raw.subspan(n);
    } while (!raw.empty());
  }

  Bytes data_;
  DataRows rows_;
  BitWriter out_;
  HuffmanCode fixedLiterals_;
  HuffmanCode fixedDistances_;
  std::vector<Token> tokens_;
  std::size_t blockStart_ = 0;  // the first byte the tokens stand for
};

}  // namespace

void AppendZlibStream(std::span<const std::uint8_t> data, DataRows rows, std::string& out) {
  out += "\x78\x9c";
  Deflater(data, rows, out).Run();
  const std::uint32_t adler = Adler32(data);
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((adler >> shift) & 0xFF);
}

std::uint32_t Adler32(std::span<const std::uint8_t> bytes) {
  constexpr std::uint32_t Modulus = 65521;
  constexpr std::size_t Run = 5552;  // the most bytes before b could pass 2^32
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  while (!bytes.empty()) {
    const std::size_t n = std::min(bytes.size(), Run);
    for (const std::uint8_t d : bytes.first(n)) {
      a += d;
      b += a;
    }
    a %= Modulus;
    b %= Modulus;
    bytes = bytes.subspan(n);
  }
  return (b << 16) | a;
}

}  // namespace polycryst::toolkit
