#include "sim/fast_growth.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <utility>

#include "sim/colours.hpp"
#include "sim/growth.hpp"

namespace polycryst::sim {

namespace {

constexpr std::uint32_t NoRank = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t NoCell = std::numeric_limits<std::uint32_t>::max();
constexpr FastHit Unused{NoCell, NoRank};

// floor for coordinates far inside int, and the periodic wrap for -2 size <= c < 3 size:
// the nucleus lies in the field and a point is at most a radius (the step limit is one
// side) plus a needle of fewer than 180 cells away from it.
inline std::uint32_t Wrap(double p, int size) {
  int c = static_cast<int>(p);
  c -= p < c;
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

}  // namespace

FastGrowth::FastGrowth(int threads, std::int64_t pointsPerSlice, CellLoops loops)
    : pool_(threads),
      pointsPerSlice_(std::max<std::int64_t>(1, pointsPerSlice)),
      avx2_(loops == CellLoops::Fastest && ProcessorHasAvx2()),
      hits_(static_cast<std::size_t>(pool_.Threads())) {}

void FastGrowth::PreparePixels(const Field& field, int size) {
  pixelScale_ = field.PixelScale;
  pixelOf_.resize(static_cast<std::size_t>(size));
  for (int x = 0; x < size; ++x) pixelOf_[static_cast<std::size_t>(x)] = static_cast<int>(x / field.PixelScale);
  pixelRank_.assign(static_cast<std::size_t>(field.FieldBitmap.Width()) * field.FieldBitmap.Height(), 0);
}

void FastGrowth::Prepare(const Field& field, const RunKey& key, int step, std::int32_t count) {
  if (field.PixelScale != pixelScale_ || pixelOf_.size() != static_cast<std::size_t>(key.size) ||
      pixelRank_.size() != static_cast<std::size_t>(field.FieldBitmap.Width()) * field.FieldBitmap.Height()) {
    PreparePixels(field, key.size);
  }
  if (key == run_ && step == lastStep_ + 1 && count == lastCount_) return;
  // A new run, or a step that did not come from here: take the field as it stands.
  const bool sameRun = key == run_ && step != 1;
  run_ = key;
  const int size = key.size;
  shift_ = ShiftFor(size);
  const std::size_t cells = std::size_t{1} << (2 * shift_);
  occupied_.assign(cells / 64 + 1, 0);
  reached_.assign(cells / 64 + 1, 0);
  shared_.assign(cells / 64 + 1, 0);
  for (int x = 0; x < size; ++x) {
    for (int y = 0; y < size; ++y) {
      if (field.Cell(x, y) != 0) {
        const std::uint32_t cell = static_cast<std::uint32_t>(x) << shift_ | static_cast<std::uint32_t>(y);
        occupied_[cell >> 6] |= std::uint64_t{1} << (cell & 63);
      }
    }
  }
  if (sameRun && !cos_.empty()) return;

  cos_.clear();
  sin_.clear();
  colours_.clear();
  if (key.mode == static_cast<int>(store::SlotMode::Spherulite)) {
    const double dtheta = std::pow(key.nuclei, 0.33) * AngleCoefficient(key.scale);
    for (double theta = 0.0; theta <= Pi; theta += dtheta) {
      cos_.push_back(std::cos(theta));
      sin_.push_back(std::sin(theta));
      colours_.push_back(SpheruliteColour(theta, key.plate));
    }
    walk_ = static_cast<std::int64_t>(cos_.size());
    dx_.assign(cos_.size(), 0.0);
    dy_.assign(cos_.size(), 0.0);
    reach_.reserve(cos_.size() / AngleChunk + 1);
  } else {
    walk_ = 8 * key.height - 7;
    for (int j = 1; j <= key.nuclei; ++j) {
      const double a = field.NucleusAngle[j];
      cos_.push_back(std::cos(a));
      sin_.push_back(std::sin(a));
      colours_.push_back(CylindriteColour(a, key.plate));
    }
  }
}

namespace {

// The cell number of a coordinate. A front that stays inside the field needs neither
// the wrap nor floor's correction for negative values.
template <bool Wraps>
inline std::uint32_t CellOf(double p, int size) {
  if constexpr (Wraps) {
    return Wrap(p, size);
  } else {
    return static_cast<std::uint32_t>(static_cast<int>(p));
  }
}

// The points of a walk are taken a block at a time, in three plain loops the compiler
// can vectorise or keep branch-free: the cells of the block's points; the points whose
// cell differs from the previous point's on the same side (the rest can never win);
// of those, the ones on cells amorphous at the start of the step.
constexpr int Block = 512;

struct Side {
  std::uint32_t cell[Block + 1];  // cell[0]: the last cell of the previous block
  std::uint16_t fresh[Block];
};

// Appends the block's new points of one side with rank first + 2 q to out.
inline FastHit* KeepFresh(FastHit* out, Side& side, int n, std::uint32_t first, std::uint32_t stride,
                          const std::uint64_t* occupied) {
  int count = 0;
  for (int q = 0; q < n; ++q) {
    side.fresh[count] = static_cast<std::uint16_t>(q);
    count += side.cell[q + 1] != side.cell[q];
  }
  for (int f = 0; f < count; ++f) {
    const int q = side.fresh[f];
    const std::uint32_t cell = side.cell[q + 1];
    *out = {cell, first + static_cast<std::uint32_t>(q) * stride};
    out += !Occupied(occupied, cell);
  }
  side.cell[0] = side.cell[n];
  return out;
}

// wasm SIMD holds two doubles: four points an iteration keep its lanes busy.
#if defined(__wasm__)
#define POLYCRYST_WIDE_LOOP _Pragma("clang loop vectorize_width(4) interleave_count(2)")
#else
#define POLYCRYST_WIDE_LOOP
#endif

// Written once, inlined into the baseline and the AVX2 build of each loop below.
template <bool Wraps>
[[gnu::always_inline]] inline void CircleCellLoop(std::uint32_t* a, std::uint32_t* b, double x, double y,
                                                  const double* dx, const double* dy, int q0, int q1, int size,
                                                  int shift) {
  POLYCRYST_WIDE_LOOP
  for (int q = q0; q < q1; ++q) {
    a[q] = CellOf<Wraps>(x + dx[q], size) << shift | CellOf<Wraps>(y + dy[q], size);
    b[q] = CellOf<Wraps>(x - dx[q], size) << shift | CellOf<Wraps>(y - dy[q], size);
  }
}

// The points of one nucleus, angles i0 .. i1 - 1, that may win their cell. Only the
// chunks of angles whose points may leave the field take the wrap.
template <class Loops>
FastHit* WalkCircle(const Loops& loops, FastHit* out, double x, double y, const double* dx, const double* dy,
                    const FrontReach* reach, std::int64_t i0, std::int64_t i1, std::uint32_t rank, std::uint32_t stride,
                    int size, int shift, const std::uint64_t* occupied) {
  Side a, b;
  a.cell[0] = b.cell[0] = NoCell;
  for (std::int64_t i = i0; i < i1; i += Block) {
    const int n = static_cast<int>(std::min<std::int64_t>(Block, i1 - i));
    const double* bx = dx + i;
    const double* by = dy + i;
    for (int q = 0; q < n;) {
      const std::int64_t at = i + q;
      const int end = static_cast<int>(std::min<std::int64_t>(n, q + AngleChunk - at % AngleChunk));
      const FrontReach& c = reach[at / AngleChunk];
      // Rounding is monotonic, so these bound the coordinates of every point of the chunk.
      if (x + c.dxMin >= 0.0 && x + c.dxMax < size && x - c.dxMax >= 0.0 && x - c.dxMin < size && y + c.dyMin >= 0.0 &&
          y + c.dyMax < size && y - c.dyMax >= 0.0 && y - c.dyMin < size) {
        loops.circleInside(a.cell + 1, b.cell + 1, x, y, bx, by, q, end, size, shift);
      } else {
        loops.circleWrapped(a.cell + 1, b.cell + 1, x, y, bx, by, q, end, size, shift);
      }
      q = end;
    }
    const std::uint32_t first = rank + static_cast<std::uint32_t>(i - i0) * stride;
    out = KeepFresh(out, a, n, first, stride, occupied);
    out = KeepFresh(out, b, n, first + 1, stride, occupied);
  }
  return out;
}

// One plate: the points beside a needle, coordinates as GrowthStep computes them; the
// walk and the search for its part inside the field both take them from At.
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

template <bool Wraps>
[[gnu::always_inline]] inline void PlateCellLoop(std::uint32_t* a, std::uint32_t* b, const PlatePoints& p, int base,
                                                 int n, int size, int shift) {
  for (int q = 0; q < n; ++q) {
    const auto [axs, ays, bxs, bys] = p.At(base + q);
    a[q] = CellOf<Wraps>(axs, size) << shift | CellOf<Wraps>(ays, size);
    b[q] = CellOf<Wraps>(bxs, size) << shift | CellOf<Wraps>(bys, size);
  }
}

// The four cell loops, built for the baseline every x86-64 processor has and for AVX2,
// which does twice the points an instruction. Both give the same numbers: the loops only
// add, subtract, multiply and truncate, and nothing is fused (-ffp-contract=off).
struct CellLoopSet {
  void (*circleInside)(std::uint32_t*, std::uint32_t*, double, double, const double*, const double*, int, int, int,
                       int);
  void (*circleWrapped)(std::uint32_t*, std::uint32_t*, double, double, const double*, const double*, int, int, int,
                        int);
  void (*plateInside)(std::uint32_t*, std::uint32_t*, const PlatePoints&, int, int, int, int);
  void (*plateWrapped)(std::uint32_t*, std::uint32_t*, const PlatePoints&, int, int, int, int);
};

#define POLYCRYST_CELL_LOOPS(Name, Attribute)                                                                  \
  Attribute void Name##CircleInside(std::uint32_t* a, std::uint32_t* b, double x, double y, const double* dx,  \
                                    const double* dy, int q0, int q1, int size, int shift) {                   \
    CircleCellLoop<false>(a, b, x, y, dx, dy, q0, q1, size, shift);                                            \
  }                                                                                                            \
  Attribute void Name##CircleWrapped(std::uint32_t* a, std::uint32_t* b, double x, double y, const double* dx, \
                                     const double* dy, int q0, int q1, int size, int shift) {                  \
    CircleCellLoop<true>(a, b, x, y, dx, dy, q0, q1, size, shift);                                             \
  }                                                                                                            \
  Attribute void Name##PlateInside(std::uint32_t* a, std::uint32_t* b, const PlatePoints& p, int base, int n,  \
                                   int size, int shift) {                                                      \
    PlateCellLoop<false>(a, b, p, base, n, size, shift);                                                       \
  }                                                                                                            \
  Attribute void Name##PlateWrapped(std::uint32_t* a, std::uint32_t* b, const PlatePoints& p, int base, int n, \
                                    int size, int shift) {                                                     \
    PlateCellLoop<true>(a, b, p, base, n, size, shift);                                                        \
  }                                                                                                            \
  constexpr CellLoopSet Name{Name##CircleInside, Name##CircleWrapped, Name##PlateInside, Name##PlateWrapped};

POLYCRYST_CELL_LOOPS(BaselineLoops, )
#if defined(__x86_64__)
POLYCRYST_CELL_LOOPS(Avx2Loops, __attribute__((target("avx2"))))
#else
constexpr CellLoopSet Avx2Loops = BaselineLoops;
#endif
#undef POLYCRYST_CELL_LOOPS

template <bool Wraps>
FastHit* WalkPlate(const CellLoopSet& loops, FastHit* out, Side& a, Side& b, const PlatePoints& p, std::int64_t m0,
                   std::int64_t m1, std::uint32_t rank, int size, int shift, const std::uint64_t* occupied) {
  for (std::int64_t m = m0; m < m1; m += Block) {
    const int n = static_cast<int>(std::min<std::int64_t>(Block, m1 - m));
    if constexpr (Wraps) {
      loops.plateWrapped(a.cell + 1, b.cell + 1, p, static_cast<int>(m), n, size, shift);
    } else {
      loops.plateInside(a.cell + 1, b.cell + 1, p, static_cast<int>(m), n, size, shift);
    }
    const std::uint32_t first = rank + static_cast<std::uint32_t>(m - m0) * 2;
    out = KeepFresh(out, a, n, first, 2, occupied);
    out = KeepFresh(out, b, n, first + 1, 2, occupied);
  }
  return out;
}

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

// Room for another count hits, kept from step to step.
FastHit* Reserve(FastHits& hits, std::size_t more) {
  if (hits.count + more > hits.buffer.size()) hits.buffer.resize(std::max(2 * hits.buffer.size(), hits.count + more));
  return hits.buffer.data() + hits.count;
}

}  // namespace

// Slice slice of slices of the walks of all nuclei, taken nucleus by nucleus: walk(j,
// from, to, out) appends the hits of nucleus j + 1's points from .. to - 1 at out.
template <class Walk>
void FastGrowth::SampleSlice(int slice, int slices, Walk&& walk) {
  const std::int64_t total = walk_ * run_.nuclei;
  std::int64_t w = total * slice / slices;
  const std::int64_t end = total * (slice + 1) / slices;
  FastHits& hits = hits_[static_cast<std::size_t>(slice)];
  hits.count = 0;
  while (w < end) {
    const int j = static_cast<int>(w / walk_);
    const std::int64_t from = w - j * walk_;
    const std::int64_t to = std::min(walk_, end - j * walk_);
    FastHit* const first = Reserve(hits, static_cast<std::size_t>(2 * (to - from)));
    hits.count += static_cast<std::size_t>(walk(j, from, to, first) - first);
    w = j * walk_ + to;
  }
}

void FastGrowth::SampleSpherulites(const Field& field, int slice, int slices) {
  const CellLoopSet& loops = avx2_ ? Avx2Loops : BaselineLoops;
  const std::uint32_t stride = static_cast<std::uint32_t>(run_.nuclei) * 2;
  SampleSlice(slice, slices, [&](int j, std::int64_t i0, std::int64_t i1, FastHit* out) {
    const std::uint32_t rank = static_cast<std::uint32_t>(i0) * stride + 2 * static_cast<std::uint32_t>(j);
    return WalkCircle(loops, out, field.NucleusX[j + 1], field.NucleusY[j + 1], dx_.data(), dy_.data(), reach_.data(),
                      i0, i1, rank, stride, run_.size, shift_, occupied_.data());
  });
}

void FastGrowth::SampleCylindrites(const Field& field, int slice, int slices, double r) {
  const CellLoopSet& loops = avx2_ ? Avx2Loops : BaselineLoops;
  const int size = run_.size;
  const int shift = shift_;
  const std::uint64_t* occupied = occupied_.data();
  SampleSlice(slice, slices, [&](int j, std::int64_t m0, std::int64_t m1, FastHit* out) {
    const double ca = cos_[static_cast<std::size_t>(j)];
    const double sa = sin_[static_cast<std::size_t>(j)];
    const PlatePoints plate{
        static_cast<double>(field.NucleusX[j + 1]), static_cast<double>(field.NucleusY[j + 1]), ca, sa, r * sa, r * ca};
    const auto rankAt = [&](std::int64_t m) { return static_cast<std::uint32_t>((j * walk_ + m) * 2); };
    // Only the ends of a needle that crosses the edge of the field need the wrap.
    const auto [lo, hi] = InsideRange(plate, m0, m1, size);
    Side a, b;
    a.cell[0] = b.cell[0] = NoCell;
    if (lo > m0) out = WalkPlate<true>(loops, out, a, b, plate, m0, lo, rankAt(m0), size, shift, occupied);
    if (hi > lo) out = WalkPlate<false>(loops, out, a, b, plate, lo, hi, rankAt(lo), size, shift, occupied);
    if (m1 > hi) out = WalkPlate<true>(loops, out, a, b, plate, hi, m1, rankAt(hi), size, shift, occupied);
    return out;
  });
}

void FastGrowth::Claim(Field& field, store::SlotStore& store, int k, int slices) {
  const std::span<const FastHits> lists(hits_.data(), static_cast<std::size_t>(slices));
  // Most cells are hit once in a step; only those hit more than once need their ranks
  // compared. Marking hits in bit maps finds them without an array by cell, whose random
  // reads would cost more than all the rest.
  std::uint64_t* reached = reached_.data();
  std::uint64_t* shared = shared_.data();
  std::size_t total = 0;
  std::size_t repeats = 0;
  for (const FastHits& hits : lists) {
    for (const FastHit& h : std::span(hits.buffer.data(), hits.count)) {
      const std::uint64_t bit = std::uint64_t{1} << (h.cell & 63);
      const std::uint64_t seen = reached[h.cell >> 6] & bit;
      reached[h.cell >> 6] |= bit;
      shared[h.cell >> 6] |= seen;
      repeats += seen != 0;
    }
    total += hits.count;
  }
  const std::size_t distinct = total - repeats;
  // The smallest rank on each cell hit more than once, in a small open-addressed table
  // (at most 2 * repeats such hits, so it stays at most half full).
  std::size_t slots = 1024;
  while (slots < 4 * repeats) slots *= 2;
  if (best_.size() < slots) best_.assign(slots, Unused);
  const std::uint32_t probeMask = static_cast<std::uint32_t>(slots - 1);
  const auto slotOf = [&](std::uint32_t cell) {
    std::uint32_t i = (cell * 0x9E3779B1u) & probeMask;
    while (best_[i].cell != cell && best_[i].cell != NoCell) i = (i + 1) & probeMask;
    return i;
  };
  if (repeats != 0) {
    for (const FastHits& hits : lists) {
      for (const FastHit& h : std::span(hits.buffer.data(), hits.count)) {
        if (!Occupied(shared, h.cell)) continue;
        const std::uint32_t i = slotOf(h.cell);
        if (best_[i].cell == NoCell) {
          best_[i] = h;
          usedSlots_.push_back(i);
        } else {
          best_[i].rank = std::min(best_[i].rank, h.rank);
        }
      }
    }
  }
  // Exactly one hit per cell wins: the only one, or the one of smallest rank.
  const auto wins = [&](const FastHit& h) { return !Occupied(shared, h.cell) || best_[slotOf(h.cell)].rank == h.rank; };

  const std::size_t left = static_cast<std::size_t>(store.SlotCells[k] - store.CrystalCount);
  std::uint32_t cutoff = NoRank;  // the step never starts on a full field, so left > 0
  if (distinct > left) {
    // The field fills in this step: only the cells with the smallest winning ranks.
    winning_.clear();
    for (const FastHits& hits : lists) {
      for (const FastHit& h : std::span(hits.buffer.data(), hits.count)) {
        if (wins(h)) winning_.push_back(h.rank);
      }
    }
    std::nth_element(winning_.begin(), winning_.begin() + static_cast<std::ptrdiff_t>(left - 1), winning_.end());
    cutoff = winning_[left - 1];
  }

  const int shift = shift_;
  const std::uint32_t mask = (std::uint32_t{1} << shift) - 1;
  const int width = field.FieldBitmap.Width();
  const int height = field.FieldBitmap.Height();
  std::int16_t* grid = field.Grid.data();
  std::uint64_t* occupied = occupied_.data();
  std::int32_t claimed = 0;
  for (const FastHits& hits : lists) {
    for (const FastHit& h : std::span(hits.buffer.data(), hits.count)) {
      reached[h.cell >> 6] = 0;
      if (!wins(h) || h.rank > cutoff) continue;
      const std::uint32_t x = h.cell >> shift;
      const std::uint32_t y = h.cell & mask;
      grid[static_cast<std::size_t>(x) * GridSide + y] = 1;
      occupied[h.cell >> 6] |= std::uint64_t{1} << (h.cell & 63);
      ++claimed;
      const int column = pixelOf_[x];
      const int row = pixelOf_[y];
      if (column >= width || row >= height) continue;
      const std::size_t pixel = static_cast<std::size_t>(row) * width + column;
      std::uint32_t& top = pixelRank_[pixel];
      if (top == 0) paintedPixels_.push_back(static_cast<int>(pixel));
      top = std::max(top, h.rank + 1);
    }
  }
  for (std::uint32_t i : usedSlots_) {
    shared[best_[i].cell >> 6] = 0;
    best_[i] = Unused;
  }
  usedSlots_.clear();
  store.CrystalCount += claimed;

  // A colour per angle (all nuclei, both sides) or per needle (its whole walk).
  const std::uint32_t ranksPerColour =
      static_cast<std::uint32_t>(2 * (run_.mode == static_cast<int>(store::SlotMode::Spherulite) ? run_.nuclei : walk_));
  for (int pixel : paintedPixels_) {
    std::uint32_t& top = pixelRank_[static_cast<std::size_t>(pixel)];
    field.FieldBitmap.SetPixel(pixel % width, pixel / width, colours_[(top - 1) / ranksPerColour]);
    top = 0;
  }
  paintedPixels_.clear();
}

// The spherulite front at radius r: its offsets per angle, and their extremes per chunk
// of angles for the test whether a chunk may leave the field.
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

bool FastGrowth::Step(Field& field, store::SlotStore& store, int k, Plate plate) {
  if (!store::IsSlotNumber(k)) return false;
  const int n = std::min(store.SlotNuclei[k], NucleusEntries - 1);
  const int mode = store.SlotMode[k];
  const int size = field.FieldSize;
  const int height = mode == 2 ? store.SlotHeight[k] : 0;
  // Outside what the fast path is made for (the wrap's reach, a cell number in 32 bits,
  // the picture's tables), the plain step takes it; a run never gets there.
  bool fits = n >= 1 && (mode == 1 || (mode == 2 && height >= 1 && height <= MaxNeedleHeight)) &&
              size >= MaxNeedleHeight && size <= GridSide - 1 && store.SlotMaxSteps[k] <= size && field.ImageSize > 0;
  for (int j = 1; fits && j <= n; ++j) {
    fits = field.NucleusX[j] >= 0 && field.NucleusX[j] < size && field.NucleusY[j] >= 0 && field.NucleusY[j] < size;
  }
  if (!fits) {
    lastStep_ = -1;
    return GrowthStep(field, store, k, plate);
  }

  const std::int32_t count = store.CrystalCount;
  const int t = BeginGrowthStep(field, store, k);
  if (t == 0) return false;
  const double r = t * store::TimeUnit;
  Prepare(field, RunKey{&field, k, mode, n, height, field.FieldScale, size, plate}, t, count);

  const int slices = static_cast<int>(std::clamp<std::int64_t>(2 * walk_ * n / pointsPerSlice_, 1, Threads()));
  if (mode == 1) {
    AimFront(r);
    pool_.Run(slices, [&](int slice) { SampleSpherulites(field, slice, slices); });
  } else {
    pool_.Run(slices, [&](int slice) { SampleCylindrites(field, slice, slices, r); });
  }
  Claim(field, store, k, slices);
  lastStep_ = t;
  lastCount_ = store.CrystalCount;

  RecordGrowthStep(store, k, t);
  return true;
}

}  // namespace polycryst::sim
