#include "toolkit/extended.hpp"

#include <cstdint>

namespace polycryst::toolkit {
namespace {

__extension__ typedef unsigned __int128 U128;

// m * 2^e with m in [2^63, 2^64), or m = 0.
struct Extended {
  std::uint64_t m = 0;
  int e = 0;
};

int HighestBit(U128 x) {
  int h = 0;
  while (x >>= 1) ++h;
  return h;
}

// x * 2^e rounded to 64 significant bits; extra says whether a non-zero fraction lies
// below x's last bit (it breaks a tie upwards).
Extended Round(U128 x, int e, bool extra = false) {
  if (x == 0) return {};
  const int h = HighestBit(x);
  if (h <= 63) return {static_cast<std::uint64_t>(x << (63 - h)), e - (63 - h)};
  const int shift = h - 63;
  U128 m = x >> shift;
  const U128 rest = x & ((U128{1} << shift) - 1);
  const U128 half = U128{1} << (shift - 1);
  if (rest > half || (rest == half && (extra || (m & 1) != 0))) ++m;
  int exponent = e + shift;
  if (m >> 64 != 0) {  // rounded up to the next power of two
    m >>= 1;
    ++exponent;
  }
  return {static_cast<std::uint64_t>(m), exponent};
}

Extended Reciprocal(int d) {
  const U128 numerator = U128{1} << 127;
  const U128 q = numerator / static_cast<unsigned>(d);
  const U128 r = numerator % static_cast<unsigned>(d);
  return Round(q, -127, r != 0);
}

Extended Times(Extended a, int n) { return Round(U128{a.m} * static_cast<unsigned>(n), a.e); }

int Truncate(Extended a) {
  if (a.m == 0 || a.e <= -64) return 0;
  const std::uint64_t whole = a.e < 0 ? a.m >> -a.e : a.m << a.e;
  return static_cast<int>(whole);
}

}  // namespace

int ScaledExtent(int page, int designPage, int design) {
  if (page <= 0 || designPage <= 0 || design <= 0) return 0;
  return Truncate(Times(Times(Reciprocal(designPage), page), design));
}

}  // namespace polycryst::toolkit
