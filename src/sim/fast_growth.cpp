#include "sim/fast_growth.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include "sim/colours.hpp"
#include "sim/growth.hpp"
#include "sim/nucleation.hpp"

namespace polycryst::sim {

namespace {

// A tile is 8 x 8 cells: small enough that the cells behind a front fill whole tiles
// soon, large enough that a chunk's cells lie in a few of them.
constexpr int TileBits = 3;
constexpr int TileCells = 1 << (2 * TileBits);

// floor for coordinates far inside int, and the periodic wrap for -2 size <= c < 3 size:
// the nucleus lies in the field and a point is at most a radius (the step limit is one
// side) plus a needle of fewer than 180 cells away from it.
inline int FloorOf(double p) {
  const int c = static_cast<int>(p);
  return c - (p < c);
}

inline std::uint32_t Wrap(double p, int size) {
  int c = FloorOf(p);
  c += size & -(c < 0);
  c += size & -(c < 0);
  c -= size & -(c >= size);
  c -= size & -(c >= size);
  return static_cast<std::uint32_t>(c);
}

inline bool Occupied(const std::uint64_t* bits, std::uint32_t cell) { return (bits[cell >> 6] >> (cell & 63)) & 1; }

bool ProcessorHasAvx2() {
#if defined(__x86_64__)
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

int ShiftFor(int size) {
  int shift = 0;
  while ((1 << shift) < size) ++shift;
  return shift;
}

// Whether every tile of columns tx0 .. tx1 and rows ty0 .. ty1 (inclusive) is full. A
// column of tiles starts on a word of the map: its rows are at least 64 tiles.
inline bool TilesFull(const std::uint64_t* full, int tileShift, int tx0, int tx1, int ty0, int ty1) {
  const int w0 = ty0 >> 6, w1 = ty1 >> 6;
  for (int tx = tx0; tx <= tx1; ++tx) {
    const std::uint64_t* column = full + (static_cast<std::size_t>(tx) << tileShift >> 6);
    for (int w = w0; w <= w1; ++w) {
      const int lo = w == w0 ? ty0 & 63 : 0;
      const int hi = w == w1 ? ty1 & 63 : 63;
      const std::uint64_t want = (~std::uint64_t{0} >> (63 - hi)) & (~std::uint64_t{0} << lo);
      if ((column[w] & want) != want) return false;
    }
  }
  return true;
}

}  // namespace

// Whether the cells x0 .. x1 by y0 .. y1, all inside the field, lie in tiles that were
// full when the step began: then no point there can claim anything.
struct DeadTest {
  const std::uint64_t* full;
  int tileShift;
  bool operator()(int x0, int x1, int y0, int y1) const {
    return TilesFull(full, tileShift, x0 >> TileBits, x1 >> TileBits, y0 >> TileBits, y1 >> TileBits);
  }
};

namespace {

// The cell number of a coordinate. A chunk that stays inside the field needs neither
// the wrap nor floor's correction for negative values.
template <bool Wraps>
inline std::uint32_t CellOf(double p, int size) {
  if constexpr (Wraps) {
    return Wrap(p, size);
  } else {
    return static_cast<std::uint32_t>(static_cast<int>(p));
  }
}

// wasm SIMD holds two doubles: four points an iteration keep its lanes busy.
#if defined(__wasm__)
#define POLYCRYST_WIDE_LOOP _Pragma("clang loop vectorize_width(4) interleave_count(2)")
#else
#define POLYCRYST_WIDE_LOOP
#endif

// The cells of one side of a nucleus for n angles: side A adds the front's offsets to
// the nucleus, side B subtracts them. Written once, inlined into the baseline and the
// AVX2 build of each loop below.
template <bool Wraps, bool SideA>
[[gnu::always_inline]] inline void CircleCellLoop(std::uint32_t* cells, double x, double y, const double* dx,
                                                  const double* dy, int n, int size, int shift) {
  POLYCRYST_WIDE_LOOP
  for (int q = 0; q < n; ++q) {
    if constexpr (SideA) {
      cells[q] = CellOf<Wraps>(x + dx[q], size) << shift | CellOf<Wraps>(y + dy[q], size);
    } else {
      cells[q] = CellOf<Wraps>(x - dx[q], size) << shift | CellOf<Wraps>(y - dy[q], size);
    }
  }
}

// The cells of one side of a sporadic nucleus at radius r: the front's offsets are the
// unit circle's times r, computed as GrowthStep computes them.
template <bool Wraps, bool SideA>
[[gnu::always_inline]] inline void ScaledCircleCellLoop(std::uint32_t* cells, double x, double y, const double* c,
                                                        const double* s, double r, int n, int size, int shift) {
  POLYCRYST_WIDE_LOOP
  for (int q = 0; q < n; ++q) {
    const double dx = c[q] * r;
    const double dy = -s[q] * r;
    if constexpr (SideA) {
      cells[q] = CellOf<Wraps>(x + dx, size) << shift | CellOf<Wraps>(y + dy, size);
    } else {
      cells[q] = CellOf<Wraps>(x - dx, size) << shift | CellOf<Wraps>(y - dy, size);
    }
  }
}

// One plate: the points beside a needle, coordinates as GrowthStep computes them.
struct PlatePoints {
  double x, y, ca, sa, rsa, rca;
  double Ax(std::int64_t m) const { return x + static_cast<double>(m) * 0.125 * ca; }
  double Ay(std::int64_t m) const { return y + static_cast<double>(m) * 0.125 * sa; }
  // The four coordinates of the points at m: A's x and y, B's x and y.
  std::array<double, 4> At(std::int64_t m) const {
    const double ax = Ax(m), ay = Ay(m);
    return {ax - rsa, ay + rca, ax + rsa, ay - rca};
  }
};

template <bool Wraps, bool SideA>
[[gnu::always_inline]] inline void PlateCellLoop(std::uint32_t* cells, const PlatePoints& p, int base, int n, int size,
                                                 int shift) {
  for (int q = 0; q < n; ++q) {
    const auto [axs, ays, bxs, bys] = p.At(base + q);
    if constexpr (SideA) {
      cells[q] = CellOf<Wraps>(axs, size) << shift | CellOf<Wraps>(ays, size);
    } else {
      cells[q] = CellOf<Wraps>(bxs, size) << shift | CellOf<Wraps>(bys, size);
    }
  }
}

// The repeat pass of a chunk of n <= 64 cells: bit q set where cells[q] differs from
// cells[q - 1], and bit 0; a point on its predecessor's cell can never claim. The vector
// forms compare four or eight cells with their predecessors at once.
using RepeatPass = std::uint64_t (*)(const std::uint32_t* cells, int n);

std::uint64_t RepeatsFrom(const std::uint32_t* cells, int from, int n, std::uint64_t mask) {
  for (int q = std::max(from, 1); q < n; ++q) mask |= static_cast<std::uint64_t>(cells[q] != cells[q - 1]) << q;
  return mask;
}

[[maybe_unused]] std::uint64_t RepeatScalar(const std::uint32_t* cells, int n) { return RepeatsFrom(cells, 1, n, 1); }

#if defined(__SSE2__)
std::uint64_t RepeatSse2(const std::uint32_t* cells, int n) {
  std::uint64_t mask = 1;
  int q = 1;
  for (; q + 4 <= n; q += 4) {
    const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + q));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + q - 1));
    const unsigned same = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(now, before))));
    mask |= static_cast<std::uint64_t>(~same & 15u) << q;
  }
  return RepeatsFrom(cells, q, n, mask);
}
#endif

#if defined(__x86_64__)
__attribute__((target("avx2"))) std::uint64_t RepeatAvx2(const std::uint32_t* cells, int n) {
  std::uint64_t mask = 1;
  int q = 1;
  for (; q + 8 <= n; q += 8) {
    const __m256i now = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + q));
    const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + q - 1));
    const unsigned same =
        static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(now, before))));
    mask |= static_cast<std::uint64_t>(~same & 255u) << q;
  }
  return RepeatsFrom(cells, q, n, mask);
}
#endif

#if defined(__wasm_simd128__)
std::uint64_t RepeatWasm(const std::uint32_t* cells, int n) {
  std::uint64_t mask = 1;
  int q = 1;
  for (; q + 4 <= n; q += 4) {
    const v128_t now = wasm_v128_load(cells + q);
    const v128_t before = wasm_v128_load(cells + q - 1);
    const unsigned same = wasm_i32x4_bitmask(wasm_i32x4_eq(now, before));
    mask |= static_cast<std::uint64_t>(~same & 15u) << q;
  }
  return RepeatsFrom(cells, q, n, mask);
}
#endif

// The loops, built for the baseline every x86-64 processor has and for AVX2, which
// does twice the points an instruction; [0] is side A, [1] side B. Both builds give the
// same numbers: the loops only add, subtract, multiply and truncate, and nothing is
// fused (-ffp-contract=off).
using CircleLoop = void (*)(std::uint32_t*, double, double, const double*, const double*, int, int, int);
using ScaledCircleLoop = void (*)(std::uint32_t*, double, double, const double*, const double*, double, int, int,
                                  int);
using PlateLoop = void (*)(std::uint32_t*, const PlatePoints&, int, int, int, int);
struct CellLoopSet {
  CircleLoop circleInside[2], circleWrapped[2];
  ScaledCircleLoop scaledInside[2], scaledWrapped[2];
  PlateLoop plateInside[2], plateWrapped[2];
  RepeatPass repeats;
};

#define POLYCRYST_CIRCLE_LOOP(Name, Attribute, Wraps, SideA)                                                      \
  Attribute void Name(std::uint32_t* cells, double x, double y, const double* dx, const double* dy, int n, int size, \
                      int shift) {                                                                                \
    CircleCellLoop<Wraps, SideA>(cells, x, y, dx, dy, n, size, shift);                                            \
  }
#define POLYCRYST_SCALED_LOOP(Name, Attribute, Wraps, SideA)                                                   \
  Attribute void Name(std::uint32_t* cells, double x, double y, const double* c, const double* s, double r, int n, \
                      int size, int shift) {                                                                     \
    ScaledCircleCellLoop<Wraps, SideA>(cells, x, y, c, s, r, n, size, shift);                                    \
  }
#define POLYCRYST_PLATE_LOOP(Name, Attribute, Wraps, SideA)                                               \
  Attribute void Name(std::uint32_t* cells, const PlatePoints& p, int base, int n, int size, int shift) { \
    PlateCellLoop<Wraps, SideA>(cells, p, base, n, size, shift);                                          \
  }
#define POLYCRYST_CELL_LOOPS(Name, Attribute, Repeats)                                                  \
  POLYCRYST_CIRCLE_LOOP(Name##CircleInsideA, Attribute, false, true)                                    \
  POLYCRYST_CIRCLE_LOOP(Name##CircleInsideB, Attribute, false, false)                                   \
  POLYCRYST_CIRCLE_LOOP(Name##CircleWrappedA, Attribute, true, true)                                    \
  POLYCRYST_CIRCLE_LOOP(Name##CircleWrappedB, Attribute, true, false)                                   \
  POLYCRYST_SCALED_LOOP(Name##ScaledInsideA, Attribute, false, true)                                    \
  POLYCRYST_SCALED_LOOP(Name##ScaledInsideB, Attribute, false, false)                                   \
  POLYCRYST_SCALED_LOOP(Name##ScaledWrappedA, Attribute, true, true)                                    \
  POLYCRYST_SCALED_LOOP(Name##ScaledWrappedB, Attribute, true, false)                                   \
  POLYCRYST_PLATE_LOOP(Name##PlateInsideA, Attribute, false, true)                                      \
  POLYCRYST_PLATE_LOOP(Name##PlateInsideB, Attribute, false, false)                                     \
  POLYCRYST_PLATE_LOOP(Name##PlateWrappedA, Attribute, true, true)                                      \
  POLYCRYST_PLATE_LOOP(Name##PlateWrappedB, Attribute, true, false)                                     \
  constexpr CellLoopSet Name{{Name##CircleInsideA, Name##CircleInsideB},                                \
                             {Name##CircleWrappedA, Name##CircleWrappedB},                              \
                             {Name##ScaledInsideA, Name##ScaledInsideB},                                \
                             {Name##ScaledWrappedA, Name##ScaledWrappedB},                              \
                             {Name##PlateInsideA, Name##PlateInsideB},                                  \
                             {Name##PlateWrappedA, Name##PlateWrappedB},                                \
                             Repeats};

#if defined(__SSE2__)
POLYCRYST_CELL_LOOPS(BaselineLoops, , RepeatSse2)
#elif defined(__wasm_simd128__)
POLYCRYST_CELL_LOOPS(BaselineLoops, , RepeatWasm)
#else
POLYCRYST_CELL_LOOPS(BaselineLoops, , RepeatScalar)
#endif
#if defined(__x86_64__)
POLYCRYST_CELL_LOOPS(Avx2Loops, __attribute__((target("avx2"))), RepeatAvx2)
#else
constexpr CellLoopSet Avx2Loops = BaselineLoops;
#endif
#undef POLYCRYST_CELL_LOOPS
#undef POLYCRYST_PLATE_LOOP
#undef POLYCRYST_SCALED_LOOP
#undef POLYCRYST_CIRCLE_LOOP

// The positions lo .. hi - 1 within m0 .. m1 - 1 whose points all lie inside the field.
// Every coordinate is a monotonic function of m (exact products by 0.125, then rounded
// operations, each monotonic), so for each of the eight bounds the positions meeting it
// are a prefix or a suffix of the range, found by bisection.
std::pair<std::int64_t, std::int64_t> InsideRange(const PlatePoints& p, std::int64_t m0, std::int64_t m1, int size) {
  std::int64_t lo = m0, hi = m1;
  for (int c = 0; c < 4; ++c) {
    for (int bound = 0; bound < 2; ++bound) {
      const auto meets = [&](std::int64_t m) {
        const double v = p.At(m)[static_cast<std::size_t>(c)];
        return bound == 0 ? v >= 0.0 : v < size;
      };
      const bool first = meets(m0), last = meets(m1 - 1);
      if (first && last) continue;
      if (!first && !last) return {m0, m0};
      // The boundary between the positions that meet the bound and those that do not.
      std::int64_t good = first ? m0 : m1 - 1, bad = first ? m1 - 1 : m0;
      while (good - bad > 1 || bad - good > 1) {
        const std::int64_t mid = good + (bad - good) / 2;
        (meets(mid) ? good : bad) = mid;
      }
      if (first) {
        hi = std::min(hi, good + 1);
      } else {
        lo = std::max(lo, good);
      }
    }
  }
  return {lo, std::max(lo, hi)};
}

// The cells of one axis from coordinate lo to hi (lo <= hi, both within the wrap's
// reach), wrapped into the field: one interval, or two where they cross its edge.
struct Span {
  int count;
  int from[2], to[2];
};

inline int Fold(int c, int size) {
  while (c < 0) c += size;
  while (c >= size) c -= size;
  return c;
}

inline Span WrapSpan(double lo, double hi, int size) {
  int c0 = FloorOf(lo), c1 = FloorOf(hi);
  if (c0 >= 0 && c1 < size) return {1, {c0, 0}, {c1, 0}};  // most chunks
  if (c1 - c0 + 1 >= size) return {1, {0, 0}, {size - 1, 0}};
  c0 = Fold(c0, size);
  c1 = Fold(c1, size);
  if (c0 <= c1) return {1, {c0, 0}, {c1, 0}};
  return {2, {c0, 0}, {size - 1, c1}};
}

// Claims straight into the field, as the plain step does: a cell still amorphous when a
// point reaches it is taken, painted in the point's colour, and counted.
struct DirectClaimer {
  std::int16_t* grid;
  std::uint64_t* occupied;
  const int* pixelOf;
  toolkit::Picture& picture;
  int width, height, shift;
  std::uint32_t mask;
  std::int32_t stopAt;  // the claims that fill the field, for a strip that owns all of it
  std::int32_t claimed = 0;

  // Returns true when the field is full.
  template <class Counter>
  bool Claim(std::uint32_t cell, toolkit::Rgb colour, Counter&& countTaken) {
    std::uint64_t& word = occupied[cell >> 6];
    const std::uint64_t bit = std::uint64_t{1} << (cell & 63);
    if (word & bit) return false;
    word |= bit;
    const std::uint32_t x = cell >> shift;
    const std::uint32_t y = cell & mask;
    grid[static_cast<std::size_t>(x) * GridSide + y] = 1;
    countTaken(x, y);
    const int column = pixelOf[x];
    const int row = pixelOf[y];
    if (column < width && row < height) picture.SetPixel(column, row, colour);
    return ++claimed == stopAt;
  }
};

}  // namespace

FastGrowth::FastGrowth(int threads, std::int64_t pointsPerSlice, CellLoops loops)
    : pool_(threads),
      pointsPerSlice_(std::max<std::int64_t>(1, pointsPerSlice)),
      avx2_(loops == CellLoops::Fastest && ProcessorHasAvx2()),
      strips_(static_cast<std::size_t>(pool_.Threads())) {}

void FastGrowth::Prepare(const Field& field, const RunKey& key, int step, std::int32_t count) {
  if (field.PixelScale != pixelScale_ || pixelOf_.size() != static_cast<std::size_t>(key.size)) {
    pixelScale_ = field.PixelScale;
    pixelOf_.resize(static_cast<std::size_t>(key.size));
    for (int x = 0; x < key.size; ++x) pixelOf_[static_cast<std::size_t>(x)] = static_cast<int>(x / field.PixelScale);
  }
  if (key == run_ && step == lastStep_ + 1 && count == lastCount_) return;
  // A new run, or a step that did not come from here: take the field as it stands.
  const bool sameRun = key == run_ && step != 1;
  run_ = key;
  const int size = key.size;
  shift_ = ShiftFor(size);
  occupied_.assign((std::size_t{1} << (2 * shift_)) / 64 + 1, 0);
  // At least 64 tiles to a column, however small the field: a word of the full-tile map
  // then holds one column of tiles, which the test reads from its start and which no
  // two strips share.
  tileShift_ = std::max(shift_ - TileBits, 6);
  const std::size_t tiles = std::size_t{1} << (2 * tileShift_);
  tileCount_.assign(tiles, 0);
  fullTiles_.assign(tiles / 64 + 1, 0);
  taken_ = 0;
  for (int x = 0; x < size; ++x) {
    for (int y = 0; y < size; ++y) {
      if (field.Cell(x, y) != 0) {
        const std::uint32_t cell = static_cast<std::uint32_t>(x) << shift_ | static_cast<std::uint32_t>(y);
        occupied_[cell >> 6] |= std::uint64_t{1} << (cell & 63);
        CountTaken(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
        ++taken_;
      }
    }
  }
  // Room for a chunk of every nucleus's two sides, per strip: a sporadic run's nuclei as
  // many as its births are expected to be.
  const bool sporadic = key.mode == store::SlotMode::Sporadic;
  EnsureStripRoom(sporadic ? std::max(field.Born.capacity(), field.Born.size()) : static_cast<std::size_t>(key.nuclei));
  if (sameRun && !cos_.empty()) return;
  MakeRunTables(field, key);
}

void FastGrowth::EnsureStripRoom(std::size_t nuclei) {
  if (strips_.front().candidates.size() >= 2 * nuclei) return;
  for (StripWork& work : strips_) {
    work.cells.resize(2 * nuclei * AngleChunk);
    work.candidates.resize(2 * nuclei);
    work.order.resize(2 * nuclei * AngleChunk);
    work.nuclei.reserve(nuclei);
  }
}

// Per run: the fronts' angles or the needles, their colours.
void FastGrowth::MakeRunTables(const Field& field, const RunKey& key) {
  cos_.clear();
  sin_.clear();
  colours_.clear();
  if (key.mode != store::SlotMode::Cylindrite) {
    const double dtheta = SweepAngleStep(key.mode, key.nuclei, key.scale);
    for (double theta = 0.0; theta <= Pi; theta += dtheta) {
      cos_.push_back(std::cos(theta));
      sin_.push_back(std::sin(theta));
      colours_.push_back(SpheruliteColour(theta, key.plate));
    }
    pointsPerSide_ = static_cast<std::int64_t>(cos_.size());
    dx_.assign(cos_.size(), 0.0);
    dy_.assign(cos_.size(), 0.0);
    reach_.reserve(cos_.size() / AngleChunk + 1);
    // A sporadic nucleus's front is the unit front's times its radius.
    if (key.mode == store::SlotMode::Sporadic) AimFront(1.0);
  } else {
    pointsPerSide_ = 8 * key.height - 7;
    for (int j = 1; j <= key.nuclei; ++j) {
      const double a = field.NucleusAngle[j];
      cos_.push_back(std::cos(a));
      sin_.push_back(std::sin(a));
      colours_.push_back(CylindriteColour(a, key.plate));
    }
  }
}

// Tiles cut off by the field's edge never fill: their cells beyond it stay empty.
void FastGrowth::CountTaken(std::uint32_t x, std::uint32_t y) {
  const std::uint32_t tile = (x >> TileBits) << tileShift_ | (y >> TileBits);
  if (++tileCount_[tile] == TileCells) fullTiles_[tile >> 6] |= std::uint64_t{1} << (tile & 63);
}

DeadTest FastGrowth::Dead() const { return {fullTiles_.data(), tileShift_}; }

// The spherulite front at radius r: its offsets per angle, and their extremes per chunk
// of angles, which bound the chunk's cells.
void FastGrowth::AimFront(double r) {
  for (std::size_t i = 0; i < dx_.size(); ++i) {
    dx_[i] = cos_[i] * r;
    dy_[i] = -sin_[i] * r;
  }
  reach_.clear();
  for (std::size_t i = 0; i < dx_.size(); i += AngleChunk) {
    const auto from = static_cast<std::ptrdiff_t>(i);
    const auto to = static_cast<std::ptrdiff_t>(std::min(dx_.size(), i + AngleChunk));
    const auto [dxMin, dxMax] = std::minmax_element(dx_.begin() + from, dx_.begin() + to);
    const auto [dyMin, dyMax] = std::minmax_element(dy_.begin() + from, dy_.begin() + to);
    reach_.push_back({*dxMin, *dxMax, *dyMin, *dyMax});
  }
}

// What one strip's walk over the points shares: its columns sx0 .. sx1 - 1 of the field,
// the cell loops, the test of full tiles, and the claims straight into the field.
struct FastGrowth::StripWalk {
  const Field& field;
  StripWork& work;
  const CellLoopSet& loops;
  DeadTest dead;
  int size, shift, sx0, sx1;
  DirectClaimer claimer;
  std::int64_t computed = 0;

  // Whether a side's chunk with coordinates in x0 .. x1 by y0 .. y1 has nothing for this
  // strip: its cells, floored and wrapped as the points' own, lie in no column of the
  // strip or only in full tiles.
  bool Passes(double x0, double x1, double y0, double y1) const {
    const Span xs = WrapSpan(x0, x1, size), ys = WrapSpan(y0, y1, size);
    for (int a = 0; a < xs.count; ++a) {
      const int c0 = std::max(xs.from[a], sx0), c1 = std::min(xs.to[a], sx1 - 1);
      if (c0 > c1) continue;
      for (int b = 0; b < ys.count; ++b) {
        if (!dead(c0, c1, ys.from[b], ys.to[b])) return false;
      }
    }
    return true;
  }

  // Whether a nucleus at (x, y) whose front reaches `front` about it, on either side,
  // may claim a cell of this strip.
  bool Reached(double x, double y, const FrontReach& front) const {
    return !Passes(std::min(x + front.dxMin, x - front.dxMax), std::max(x + front.dxMax, x - front.dxMin),
                   std::min(y + front.dyMin, y - front.dyMax), std::max(y + front.dyMax, y - front.dyMin));
  }

  // The points of a computed chunk that may claim in this strip: on a cell amorphous now
  // and other than the previous point's. Found side by side, where the cells lie together.
  std::uint64_t Candidates(const std::uint32_t* cells, int n) {
    computed += n;
    const auto columns = static_cast<std::uint32_t>(sx1 - sx0);
    std::uint64_t mask = 0;
    for (std::uint64_t bits = loops.repeats(cells, n); bits != 0; bits &= bits - 1) {
      const int q = std::countr_zero(bits);
      const std::uint32_t cell = cells[q];
      if ((cell >> shift) - static_cast<std::uint32_t>(sx0) < columns && !Occupied(claimer.occupied, cell)) {
        mask |= std::uint64_t{1} << q;
      }
    }
    return mask;
  }
};

bool FastGrowth::Claim(StripWalk& walk, std::uint32_t cell, toolkit::Rgb colour) {
  return walk.claimer.Claim(cell, colour, [this](std::uint32_t x, std::uint32_t y) { CountTaken(x, y); });
}

// Strip strip of strips: every point walked in the plain order and the candidates on the
// strip's cells claimed.
void FastGrowth::ClaimStrip(Field& field, int strip, int strips, double r, std::int32_t stopAt) {
  const int size = run_.size;
  const int sx0 = strip == 0 ? 0 : size * strip / strips / 8 * 8;
  const int sx1 = strip + 1 == strips ? size : size * (strip + 1) / strips / 8 * 8;
  StripWork& work = strips_[static_cast<std::size_t>(strip)];
  const DirectClaimer claimer{field.Grid.data(),
                              occupied_.data(),
                              pixelOf_.data(),
                              field.FieldBitmap,
                              field.FieldBitmap.Width(),
                              field.FieldBitmap.Height(),
                              shift_,
                              (std::uint32_t{1} << shift_) - 1,
                              stopAt};
  StripWalk walk{field, work, avx2_ ? Avx2Loops : BaselineLoops, Dead(), size, shift_, sx0, sx1, claimer};
  if (run_.mode == store::SlotMode::Spherulite) {
    ClaimSpherulites(walk);
  } else if (run_.mode == store::SlotMode::Sporadic) {
    ClaimSporadic(walk);
  } else {
    ClaimCylindrites(walk, r);
  }
  work.claimed = walk.claimer.claimed;
  work.computed = walk.computed;
}

// Spherulites, chunk by chunk of angles: the cells of the sides that may have something
// for the strip, then their candidates claimed.
void FastGrowth::ClaimSpherulites(StripWalk& walk) {
  ListSpherulitesReaching(walk);
  for (std::int64_t i = 0; i < pointsPerSide_; i += AngleChunk) {
    const int n = static_cast<int>(std::min<std::int64_t>(AngleChunk, pointsPerSide_ - i));
    const int live = ComputeSpheruliteChunk(walk, i, n);
    if (live != 0 && ClaimSpheruliteChunk(walk, live, i, n)) return;
  }
}

// The nuclei whose whole front has something for the strip: early in a run each lies in
// one strip, late in it most lie in full tiles.
void FastGrowth::ListSpherulitesReaching(StripWalk& walk) const {
  FrontReach front{0.0, 0.0, 0.0, 0.0};
  for (const FrontReach& c : reach_) {
    front = {std::min(front.dxMin, c.dxMin), std::max(front.dxMax, c.dxMax), std::min(front.dyMin, c.dyMin),
             std::max(front.dyMax, c.dyMax)};
  }
  walk.work.nuclei.clear();
  for (int j = 1; j <= run_.nuclei; ++j) {
    if (walk.Reached(walk.field.NucleusX[j], walk.field.NucleusY[j], front)) walk.work.nuclei.push_back(j);
  }
}

// The cells of angles i .. i + n - 1 on each side of the strip's nuclei, and their
// candidates. Returns how many sides have candidates: they come first in the work's
// cells and candidates, in claim order.
int FastGrowth::ComputeSpheruliteChunk(StripWalk& walk, std::int64_t i, int n) const {
  const FrontReach& c = reach_[static_cast<std::size_t>(i / AngleChunk)];
  const CellLoopSet& loops = walk.loops;
  const int size = walk.size;
  std::uint32_t* const cells = walk.work.cells.data();
  std::uint64_t* const masks = walk.work.candidates.data();
  int live = 0;
  for (const int j : walk.work.nuclei) {
    const double x = walk.field.NucleusX[j], y = walk.field.NucleusY[j];
    // Rounding is monotonic: these bound every coordinate of the chunk on each side.
    const double ax0 = x + c.dxMin, ax1 = x + c.dxMax, ay0 = y + c.dyMin, ay1 = y + c.dyMax;
    const double bx0 = x - c.dxMax, bx1 = x - c.dxMin, by0 = y - c.dyMax, by1 = y - c.dyMin;
    const bool aInside = ax0 >= 0.0 && ax1 < size && ay0 >= 0.0 && ay1 < size;
    const bool bInside = bx0 >= 0.0 && bx1 < size && by0 >= 0.0 && by1 < size;
    if (!walk.Passes(ax0, ax1, ay0, ay1)) {
      std::uint32_t* side = cells + live * AngleChunk;
      (aInside ? loops.circleInside[0] : loops.circleWrapped[0])(side, x, y, dx_.data() + i, dy_.data() + i, n, size,
                                                                 walk.shift);
      masks[live] = walk.Candidates(side, n);
      live += masks[live] != 0;
    }
    if (!walk.Passes(bx0, bx1, by0, by1)) {
      std::uint32_t* side = cells + live * AngleChunk;
      (bInside ? loops.circleInside[1] : loops.circleWrapped[1])(side, x, y, dx_.data() + i, dy_.data() + i, n, size,
                                                                 walk.shift);
      masks[live] = walk.Candidates(side, n);
      live += masks[live] != 0;
    }
  }
  return live;
}

// The candidates of the chunk's live sides claimed in the plain order, angle then side.
// Returns true when the field is full.
bool FastGrowth::ClaimSpheruliteChunk(StripWalk& walk, int live, std::int64_t i, int n) {
  const std::uint32_t* const cells = walk.work.cells.data();
  const std::uint64_t* const masks = walk.work.candidates.data();
  std::uint32_t* const order = walk.work.order.data();
  // Sorted by angle, counting.
  std::array<int, AngleChunk + 1> start{};
  for (int s = 0; s < live; ++s) {
    for (std::uint64_t bits = masks[s]; bits != 0; bits &= bits - 1) ++start[std::countr_zero(bits) + 1];
  }
  for (int q = 0; q < n; ++q) start[q + 1] += start[q];
  std::array<int, AngleChunk> next{};
  std::copy_n(start.begin(), AngleChunk, next.begin());
  for (int s = 0; s < live; ++s) {
    for (std::uint64_t bits = masks[s]; bits != 0; bits &= bits - 1) {
      const int q = std::countr_zero(bits);
      order[next[q]++] = static_cast<std::uint32_t>(s * AngleChunk + q);
    }
  }
  for (int q = 0; q < n; ++q) {
    const toolkit::Rgb colour = colours_[static_cast<std::size_t>(i + q)];
    for (int e = start[q]; e < start[q + 1]; ++e) {
      if (Claim(walk, cells[order[e]], colour)) return true;
    }
  }
  return false;
}

// Sporadic nuclei as spherulites, each at its own radius.
void FastGrowth::ClaimSporadic(StripWalk& walk) {
  ListSporadicReaching(walk);
  if (walk.work.nuclei.empty()) return;
  for (std::int64_t i = 0; i < pointsPerSide_; i += AngleChunk) {
    const int n = static_cast<int>(std::min<std::int64_t>(AngleChunk, pointsPerSide_ - i));
    const int live = ComputeSporadicChunk(walk, i, n);
    if (live != 0 && ClaimSpheruliteChunk(walk, live, i, n)) return;
  }
}

namespace {

// Rounding keeps order: the extremes of the unit front's offsets times r bound those at r.
FrontReach Scaled(const FrontReach& unit, double r) {
  return {unit.dxMin * r, unit.dxMax * r, unit.dyMin * r, unit.dyMax * r};
}

}  // namespace

void FastGrowth::ListSporadicReaching(StripWalk& walk) const {
  FrontReach unit{0.0, 0.0, 0.0, 0.0};
  for (const FrontReach& c : reach_) {
    unit = {std::min(unit.dxMin, c.dxMin), std::max(unit.dxMax, c.dxMax), std::min(unit.dyMin, c.dyMin),
            std::max(unit.dyMax, c.dyMax)};
  }
  walk.work.nuclei.clear();
  for (int j = 0; j < growing_; ++j) {
    const BornNucleus& b = walk.field.Born[static_cast<std::size_t>(j)];
    if (walk.Reached(b.x, b.y, Scaled(unit, (step_ - b.step) * store::TimeUnit))) walk.work.nuclei.push_back(j);
  }
}

// As ComputeSpheruliteChunk, each nucleus at its own radius.
int FastGrowth::ComputeSporadicChunk(StripWalk& walk, std::int64_t i, int n) const {
  const FrontReach& unit = reach_[static_cast<std::size_t>(i / AngleChunk)];
  const CellLoopSet& loops = walk.loops;
  const int size = walk.size;
  std::uint32_t* const cells = walk.work.cells.data();
  std::uint64_t* const masks = walk.work.candidates.data();
  const double* const c = cos_.data() + i;
  const double* const s = sin_.data() + i;
  int live = 0;
  for (const int j : walk.work.nuclei) {
    const BornNucleus& b = walk.field.Born[static_cast<std::size_t>(j)];
    const double r = (step_ - b.step) * store::TimeUnit;
    const FrontReach reach = Scaled(unit, r);
    const double x = b.x, y = b.y;
    const double ax0 = x + reach.dxMin, ax1 = x + reach.dxMax, ay0 = y + reach.dyMin, ay1 = y + reach.dyMax;
    const double bx0 = x - reach.dxMax, bx1 = x - reach.dxMin, by0 = y - reach.dyMax, by1 = y - reach.dyMin;
    const bool aInside = ax0 >= 0.0 && ax1 < size && ay0 >= 0.0 && ay1 < size;
    const bool bInside = bx0 >= 0.0 && bx1 < size && by0 >= 0.0 && by1 < size;
    if (!walk.Passes(ax0, ax1, ay0, ay1)) {
      std::uint32_t* side = cells + live * AngleChunk;
      (aInside ? loops.scaledInside[0] : loops.scaledWrapped[0])(side, x, y, c, s, r, n, size, walk.shift);
      masks[live] = walk.Candidates(side, n);
      live += masks[live] != 0;
    }
    if (!walk.Passes(bx0, bx1, by0, by1)) {
      std::uint32_t* side = cells + live * AngleChunk;
      (bInside ? loops.scaledInside[1] : loops.scaledWrapped[1])(side, x, y, c, s, r, n, size, walk.shift);
      masks[live] = walk.Candidates(side, n);
      live += masks[live] != 0;
    }
  }
  return live;
}

// Cylindrites, needle by needle and chunk by chunk of positions along it, side A before
// B at each position.
void FastGrowth::ClaimCylindrites(StripWalk& walk, double r) {
  const CellLoopSet& loops = walk.loops;
  const int size = walk.size, shift = walk.shift;
  const std::int64_t points = pointsPerSide_;
  std::uint32_t* const cellsA = walk.work.cells.data();
  std::uint32_t* const cellsB = cellsA + AngleChunk;
  for (int j = 0; j < run_.nuclei; ++j) {
    const double ca = cos_[static_cast<std::size_t>(j)];
    const double sa = sin_[static_cast<std::size_t>(j)];
    const auto x = static_cast<double>(walk.field.NucleusX[j + 1]);
    const auto y = static_cast<double>(walk.field.NucleusY[j + 1]);
    const PlatePoints plate{x, y, ca, sa, r * sa, r * ca};
    // Each side's coordinates are monotonic along the needle: its ends bound the plate,
    // which may have nothing for this strip.
    const auto start = plate.At(0), finish = plate.At(points - 1);
    if (walk.Passes(std::min({start[0], finish[0], start[2], finish[2]}),
                    std::max({start[0], finish[0], start[2], finish[2]}),
                    std::min({start[1], finish[1], start[3], finish[3]}),
                    std::max({start[1], finish[1], start[3], finish[3]}))) {
      continue;
    }
    const toolkit::Rgb colour = colours_[static_cast<std::size_t>(j)];
    // Only the ends of a needle that crosses the edge of the field need the wrap.
    const auto [lo, hi] = InsideRange(plate, 0, points, size);
    for (std::int64_t m = 0; m < points;) {
      // A chunk lies wholly inside the field or wholly where the wrap may be needed.
      const std::int64_t end = std::min({points, m + AngleChunk, m < lo ? lo : m < hi ? hi : points});
      const int n = static_cast<int>(end - m);
      const bool inside = m >= lo && end <= hi;
      const int base = static_cast<int>(m);
      std::uint64_t maskA = 0, maskB = 0;
      // Every coordinate is monotonic in m: the chunk's ends bound it.
      const auto first = plate.At(m), last = plate.At(end - 1);
      const auto [ax0, ax1] = std::minmax(first[0], last[0]);
      const auto [ay0, ay1] = std::minmax(first[1], last[1]);
      const auto [bx0, bx1] = std::minmax(first[2], last[2]);
      const auto [by0, by1] = std::minmax(first[3], last[3]);
      if (!walk.Passes(ax0, ax1, ay0, ay1)) {
        (inside ? loops.plateInside[0] : loops.plateWrapped[0])(cellsA, plate, base, n, size, shift);
        maskA = walk.Candidates(cellsA, n);
      }
      if (!walk.Passes(bx0, bx1, by0, by1)) {
        (inside ? loops.plateInside[1] : loops.plateWrapped[1])(cellsB, plate, base, n, size, shift);
        maskB = walk.Candidates(cellsB, n);
      }
      for (std::uint64_t bits = maskA | maskB; bits != 0; bits &= bits - 1) {
        const int q = std::countr_zero(bits);
        if (((maskA >> q) & 1) != 0 && Claim(walk, cellsA[q], colour)) return;
        if (((maskB >> q) & 1) != 0 && Claim(walk, cellsB[q], colour)) return;
      }
      m = end;
    }
  }
}

// The births of a sporadic step, taken into the maps as into the field. Returns true
// when they filled it.
bool FastGrowth::BearSporadicNuclei(Field& field, store::SlotStore& store, int k, Plate plate, Generator* generator,
                                    int t) {
  if (generator == nullptr) return false;
  DirectClaimer claimer{field.Grid.data(),
                        occupied_.data(),
                        pixelOf_.data(),
                        field.FieldBitmap,
                        field.FieldBitmap.Width(),
                        field.FieldBitmap.Height(),
                        shift_,
                        (std::uint32_t{1} << shift_) - 1,
                        store.SlotCells[k] - store.CrystalCount};
  const toolkit::Rgb colour = SpheruliteColour(0.0, plate);
  const double mean = BirthMean(store.SlotNucleationRate[k], store.SlotCells[k]);
  const bool full = BearNuclei(field, *generator, mean, t, [&](std::int32_t x, std::int32_t y) {
    const std::uint32_t cell = static_cast<std::uint32_t>(x) << shift_ | static_cast<std::uint32_t>(y);
    return claimer.Claim(cell, colour, [this](std::uint32_t cx, std::uint32_t cy) { CountTaken(cx, cy); });
  });
  store.CrystalCount += claimer.claimed;
  taken_ += claimer.claimed;
  store.SlotNuclei[k] = static_cast<std::int32_t>(field.Born.size());
  return full;
}

bool FastGrowth::Step(Field& field, store::SlotStore& store, int k, Plate plate, Generator* generator) {
  if (!store::IsSlotNumber(k)) return false;
  const store::SlotMode mode = store.SlotMode[k];
  const bool sporadic = mode == store::SlotMode::Sporadic;
  // A sporadic run's nuclei are field.Born, inside the field by their making.
  const int n = sporadic ? 0 : std::min(store.SlotNuclei[k], NucleusEntries - 1);
  const int size = field.FieldSize;
  const int height = mode == store::SlotMode::Cylindrite ? store.SlotHeight[k] : 0;
  // Outside what the fast path is made for (the wrap's reach, a cell number in 32 bits,
  // the picture's tables), the plain step takes it; a run never gets there.
  const bool modeFits = (mode == store::SlotMode::Spherulite && n >= 1) || sporadic ||
                        (mode == store::SlotMode::Cylindrite && n >= 1 && height >= 1 && height <= MaxNeedleHeight);
  bool fits = modeFits && size >= MaxNeedleHeight && size <= GridSide - 1 && store.SlotMaxSteps[k] <= size &&
              field.ImageSize > 0;
  for (int j = 1; fits && j <= n; ++j) {
    fits = field.NucleusX[j] >= 0 && field.NucleusX[j] < size && field.NucleusY[j] >= 0 && field.NucleusY[j] < size;
  }
  if (!fits) {
    lastStep_ = -1;
    return GrowthStep(field, store, k, plate, generator);
  }

  const std::int32_t count = store.CrystalCount;
  const int t = BeginGrowthStep(field, store, k);
  if (t == 0) return false;
  const double r = t * store::TimeUnit;
  Prepare(field, RunKey{&field, k, mode, n, height, field.FieldScale, size, plate}, t, count);
  if (mode == store::SlotMode::Spherulite) AimFront(r);
  std::int64_t sides = n;
  if (sporadic) {
    const bool full = BearSporadicNuclei(field, store, k, plate, generator, t);
    step_ = t;
    growing_ = full ? 0 : GrowingNuclei(field, t);
    sides = growing_;
    // Births beyond the room reserved grow field.Born by doubling, and the strips with it.
    EnsureStripRoom(field.Born.capacity());
  }

  // Strips when the step is large enough to share and the count agrees with the cells
  // taken; else one strip, which stops where the plain step stops.
  const std::int32_t left = store.SlotCells[k] - store.CrystalCount;
  const int shares =
      static_cast<int>(std::clamp<std::int64_t>(2 * pointsPerSide_ * sides / pointsPerSlice_, 1, Threads()));
  // A pixel must lie in one strip: its width divides the strips' edges, multiples of 8.
  const double ps = field.PixelScale;
  const bool pixelsAligned = ps == 1.0 || ps == 2.0 || ps == 4.0 || ps == 8.0;
  const int strips = left == store.SlotCells[k] - taken_ && pixelsAligned ? shares : 1;
  const std::int32_t stopAt = strips == 1 ? left : -1;
  pool_.Run(strips, [&](int strip) { ClaimStrip(field, strip, strips, r, stopAt); });
  for (int strip = 0; strip < strips; ++strip) {
    const StripWork& work = strips_[static_cast<std::size_t>(strip)];
    store.CrystalCount += work.claimed;
    taken_ += work.claimed;
    computedPoints_ += work.computed;
  }
  lastStep_ = t;
  lastCount_ = store.CrystalCount;

  RecordGrowthStep(store, k, t);
  return true;
}

}  // namespace polycryst::sim
