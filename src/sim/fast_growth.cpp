#include "sim/fast_growth.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "sim/colours.hpp"
#include "sim/growth.hpp"

namespace polycryst::sim {

namespace {

constexpr std::uint32_t NoRank = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t NoCell = std::numeric_limits<std::uint32_t>::max();
// Below this many points a step is not worth waking another thread for.
constexpr std::int64_t PointsPerSlice = 48 * 1024;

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

int ShiftFor(int size) {
  int shift = 0;
  while ((1 << shift) < size) ++shift;
  return shift;
}

}  // namespace

FastGrowth::FastGrowth(int threads) : pool_(threads), hits_(static_cast<std::size_t>(pool_.Threads())) {}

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
  if (best_.size() < cells) best_.assign(cells, NoRank);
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
  if (key.mode == static_cast<int>(runs::SlotMode::Spherulite)) {
    const double dtheta = std::pow(key.nuclei, 0.33) * AngleCoefficient(key.scale);
    for (double theta = 0.0; theta <= Pi; theta += dtheta) {
      cos_.push_back(std::cos(theta));
      sin_.push_back(std::sin(theta));
      colours_.push_back(SpheruliteColour(theta, key.plate));
    }
    dx_.assign(cos_.size(), 0.0);
    dy_.assign(cos_.size(), 0.0);
  } else {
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

inline bool Inside(double lo, double hi, int size) { return lo >= 0.0 && hi < size; }

// The points of one nucleus, angles i0 .. i1 - 1, written to out when they are on a cell
// that was amorphous at the start of the step and differs from the same side's previous
// point. Branch-free: every point is written, only the kept ones advance out.
template <bool Wraps>
FastHit* WalkCircle(FastHit* out, double x, double y, const double* dx, const double* dy, std::int64_t i0,
                    std::int64_t i1, std::uint32_t rank, std::uint32_t stride, int size, int shift,
                    const std::uint64_t* occupied) {
  std::uint32_t lastA = NoCell;
  std::uint32_t lastB = NoCell;
  for (std::int64_t i = i0; i < i1; ++i, rank += stride) {
    const std::uint32_t a = CellOf<Wraps>(x + dx[i], size) << shift | CellOf<Wraps>(y + dy[i], size);
    const std::uint32_t b = CellOf<Wraps>(x - dx[i], size) << shift | CellOf<Wraps>(y - dy[i], size);
    *out = {a, rank};
    out += (a != lastA) & !Occupied(occupied, a);
    lastA = a;
    *out = {b, rank + 1};
    out += (b != lastB) & !Occupied(occupied, b);
    lastB = b;
  }
  return out;
}

template <bool Wraps>
FastHit* WalkPlate(FastHit* out, double x, double y, double ca, double sa, double rsa, double rca, std::int64_t m0,
                   std::int64_t m1, std::uint32_t rank, int size, int shift, const std::uint64_t* occupied) {
  std::uint32_t lastA = NoCell;
  std::uint32_t lastB = NoCell;
  for (std::int64_t m = m0; m < m1; ++m, rank += 2) {
    const double u = static_cast<double>(m) * 0.125;
    const double ax = x + u * ca;
    const double ay = y + u * sa;
    const std::uint32_t a = CellOf<Wraps>(ax - rsa, size) << shift | CellOf<Wraps>(ay + rca, size);
    const std::uint32_t b = CellOf<Wraps>(ax + rsa, size) << shift | CellOf<Wraps>(ay - rca, size);
    *out = {a, rank};
    out += (a != lastA) & !Occupied(occupied, a);
    lastA = a;
    *out = {b, rank + 1};
    out += (b != lastB) & !Occupied(occupied, b);
    lastB = b;
  }
  return out;
}

// Room for another count hits, kept from step to step.
FastHit* Reserve(FastHits& hits, std::size_t more) {
  if (hits.count + more > hits.buffer.size()) hits.buffer.resize(std::max(2 * hits.buffer.size(), hits.count + more));
  return hits.buffer.data() + hits.count;
}

}  // namespace

void FastGrowth::SampleSpherulites(const Field& field, int slice, int slices, double r) {
  const std::int64_t angles = static_cast<std::int64_t>(dx_.size());
  const int n = run_.nuclei;
  const int size = run_.size;
  const int shift = shift_;
  const std::int64_t total = angles * n;
  std::int64_t w = total * slice / slices;
  const std::int64_t end = total * (slice + 1) / slices;
  const std::uint64_t* occupied = occupied_.data();
  const std::uint32_t stride = static_cast<std::uint32_t>(n) * 2;
  FastHits& hits = hits_[static_cast<std::size_t>(slice)];
  hits.count = 0;
  while (w < end) {
    const int j = static_cast<int>(w / angles);
    const std::int64_t i0 = w - j * angles;
    const std::int64_t i1 = std::min(angles, end - j * angles);
    const double x = field.NucleusX[j + 1];
    const double y = field.NucleusY[j + 1];
    const std::uint32_t rank = static_cast<std::uint32_t>(i0) * stride + 2 * static_cast<std::uint32_t>(j);
    // |dx|, |dy| <= r and rounding is monotonic, so the points lie within x +- r, y +- r.
    FastHit* out = Reserve(hits, static_cast<std::size_t>(2 * (i1 - i0)));
    FastHit* const first = out;
    if (Inside(x - r, x + r, size) && Inside(y - r, y + r, size)) {
      out = WalkCircle<false>(out, x, y, dx_.data(), dy_.data(), i0, i1, rank, stride, size, shift, occupied);
    } else {
      out = WalkCircle<true>(out, x, y, dx_.data(), dy_.data(), i0, i1, rank, stride, size, shift, occupied);
    }
    hits.count += static_cast<std::size_t>(out - first);
    w = j * angles + i1;
  }
}

void FastGrowth::SampleCylindrites(const Field& field, int slice, int slices, double r) {
  const std::int64_t positions = 8 * run_.height - 7;
  const int size = run_.size;
  const int shift = shift_;
  const std::int64_t total = positions * run_.nuclei;
  std::int64_t w = total * slice / slices;
  const std::int64_t end = total * (slice + 1) / slices;
  const std::uint64_t* occupied = occupied_.data();
  FastHits& hits = hits_[static_cast<std::size_t>(slice)];
  hits.count = 0;
  while (w < end) {
    const int j = static_cast<int>(w / positions);
    const std::int64_t m0 = w - j * positions;
    const std::int64_t m1 = std::min(positions, end - j * positions);
    const double ca = cos_[static_cast<std::size_t>(j)];
    const double sa = sin_[static_cast<std::size_t>(j)];
    const double x = field.NucleusX[j + 1];
    const double y = field.NucleusY[j + 1];
    const double rsa = r * sa;
    const double rca = r * ca;
    const std::uint32_t rank = static_cast<std::uint32_t>((j * positions + m0) * 2);
    // Each coordinate is a monotonic function of m, so its extremes are at the ends.
    const double u0 = static_cast<double>(m0) * 0.125;
    const double u1 = static_cast<double>(m1 - 1) * 0.125;
    const double ax0 = x + u0 * ca, ax1 = x + u1 * ca, ay0 = y + u0 * sa, ay1 = y + u1 * sa;
    const double xs[] = {ax0 - rsa, ax0 + rsa, ax1 - rsa, ax1 + rsa};
    const double ys[] = {ay0 + rca, ay0 - rca, ay1 + rca, ay1 - rca};
    FastHit* out = Reserve(hits, static_cast<std::size_t>(2 * (m1 - m0)));
    FastHit* const first = out;
    if (Inside(*std::min_element(xs, xs + 4), *std::max_element(xs, xs + 4), size) &&
        Inside(*std::min_element(ys, ys + 4), *std::max_element(ys, ys + 4), size)) {
      out = WalkPlate<false>(out, x, y, ca, sa, rsa, rca, m0, m1, rank, size, shift, occupied);
    } else {
      out = WalkPlate<true>(out, x, y, ca, sa, rsa, rca, m0, m1, rank, size, shift, occupied);
    }
    hits.count += static_cast<std::size_t>(out - first);
    w = j * positions + m1;
  }
}

void FastGrowth::Claim(Field& field, runs::SlotStore& store, int k) {
  reached_.clear();
  std::uint32_t* best = best_.data();
  for (const FastHits& hits : hits_) {
    for (const FastHit& h : std::span(hits.buffer.data(), hits.count)) {
      std::uint32_t& b = best[h.cell];
      if (b == NoRank) reached_.push_back(h.cell);
      b = std::min(b, h.rank);
    }
  }
  const std::size_t left = static_cast<std::size_t>(store.SlotCells[k] - store.CrystalCount);
  std::uint32_t cutoff = NoRank;  // the step never starts on a full field, so left > 0
  if (reached_.size() > left) {
    // The field fills in this step: only the cells with the smallest winning ranks.
    winning_.clear();
    for (std::uint32_t cell : reached_) winning_.push_back(best[cell]);
    std::nth_element(winning_.begin(), winning_.begin() + static_cast<std::ptrdiff_t>(left - 1), winning_.end());
    cutoff = winning_[left - 1];
  }

  const int shift = shift_;
  const std::uint32_t mask = (std::uint32_t{1} << shift) - 1;
  const int width = field.FieldBitmap.Width();
  const int height = field.FieldBitmap.Height();
  std::int16_t* grid = field.Grid.data();
  std::int32_t claimed = 0;
  for (std::uint32_t cell : reached_) {
    const std::uint32_t rank = best[cell];
    best[cell] = NoRank;
    if (rank > cutoff) continue;
    const std::uint32_t x = cell >> shift;
    const std::uint32_t y = cell & mask;
    grid[static_cast<std::size_t>(x) * GridSide + y] = 1;
    occupied_[cell >> 6] |= std::uint64_t{1} << (cell & 63);
    ++claimed;
    const int column = pixelOf_[x];
    const int row = pixelOf_[y];
    if (column >= width || row >= height) continue;
    const std::size_t pixel = static_cast<std::size_t>(row) * width + column;
    std::uint32_t& top = pixelRank_[pixel];
    if (top == 0) paintedPixels_.push_back(static_cast<int>(pixel));
    top = std::max(top, rank + 1);
  }
  store.CrystalCount += claimed;

  const std::uint32_t ranksPerColour =
      run_.mode == static_cast<int>(runs::SlotMode::Spherulite) ? static_cast<std::uint32_t>(run_.nuclei) * 2
                                                                : static_cast<std::uint32_t>(8 * run_.height - 7) * 2;
  for (int pixel : paintedPixels_) {
    std::uint32_t& top = pixelRank_[static_cast<std::size_t>(pixel)];
    field.FieldBitmap.SetPixel(pixel % width, pixel / width, colours_[(top - 1) / ranksPerColour]);
    top = 0;
  }
  paintedPixels_.clear();
}

bool FastGrowth::Step(Field& field, runs::SlotStore& store, int k, Plate plate) {
  if (!runs::IsSlotNumber(k)) return false;
  const int n = std::min(store.SlotNuclei[k], NucleusEntries - 1);
  const int mode = store.SlotMode[k];
  const int size = field.FieldSize;
  const int height = mode == 2 ? store.SlotHeight[k] : 0;
  // Outside what the fast path is made for (the wrap's reach, a cell number in 32 bits,
  // the picture's tables), the plain step takes it; a run never gets there.
  bool fits = n >= 1 && (mode == 1 || (mode == 2 && height >= 1 && height <= MaxNeedleHeight)) &&
              size >= MaxNeedleHeight && size <= GridSide - 1 && store.SlotMaxSteps[k] <= size &&
              field.ImageSize > 0;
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
  const double r = t * runs::TimeUnit;
  Prepare(field, RunKey{&field, k, mode, n, height, field.FieldScale, size, plate}, t, count);

  const std::int64_t points =
      mode == 1 ? static_cast<std::int64_t>(dx_.size()) * n * 2 : static_cast<std::int64_t>(8 * height - 7) * n * 2;
  const int slices = static_cast<int>(std::clamp<std::int64_t>(points / PointsPerSlice, 1, Threads()));
  if (mode == 1) {
    for (std::size_t i = 0; i < dx_.size(); ++i) {
      dx_[i] = cos_[i] * r;
      dy_[i] = -sin_[i] * r;
    }
    pool_.Run(slices, [&](int slice) { SampleSpherulites(field, slice, slices, r); });
  } else {
    pool_.Run(slices, [&](int slice) { SampleCylindrites(field, slice, slices, r); });
  }
  for (int s = slices; s < Threads(); ++s) hits_[static_cast<std::size_t>(s)].count = 0;
  Claim(field, store, k);
  lastStep_ = t;
  lastCount_ = store.CrystalCount;

  RecordGrowthStep(store, k, t);
  return true;
}

}  // namespace polycryst::sim
