#pragma once
// The growth step, fast and on several threads, with exactly the results of GrowthStep.
//
// Why it is exact. In GrowthStep the points of a step are claimed one after another in
// a fixed order (spherulites: angle, nucleus, A before B; cylindrites: nucleus, needle
// position, A before B), and a point claims its cell only if the cell is still
// amorphous. Give every point its rank in that order. A cell that was amorphous at the
// start of the step is claimed by the point of smallest rank that falls into it, and
// the cells are claimed in the order of those winning ranks. So:
//   1. the points are cut into slices, nucleus by nucleus (for spherulites a nucleus's
//      points are walked angle by angle, not in claim order; their ranks say the order).
//      Each slice tests its points against the field as it stood at the start of the
//      step and lists (cell, rank) for points on amorphous cells. Within one nucleus
//      and one side (A or B) ranks rise along the walk, so a point on the same cell as
//      the side's previous point can never win and is dropped.
//   2. one thread merges the lists and keeps the smallest rank per cell: the winner,
//      whatever the slicing and the timing. If fewer cells are left than were reached,
//      the field fills in the middle of the step, and exactly the cells with the
//      smallest winning ranks are claimed, as the early stop of GrowthStep claims them.
//   3. a pixel shows the colour of the last of its cells claimed, that is the cell with
//      the largest winning rank, coloured by the angle or the nucleus of that rank.
// The coordinates are computed with the same double operations as GrowthStep (m / 8.0
// and m * 0.125 are the same exact number), so every point lands in the same cell.
//
// What makes it fast: walking one nucleus at a time keeps the points of a slice within
// a few cache lines of each other. The cells of a block of points are computed in loops
// without branches that the compiler vectorises, built for the baseline and for AVX2 and
// picked when the FastGrowth is made. The wrap at the field's edge is taken only by the
// chunks of points that may leave the field, found from exact bounds (the rounding of
// each operation is monotonic). The occupancy test reads a bit map of the field (512 KB
// at 2000 x 2000) kept in step with the grid, and the merge finds cells hit twice with
// two more bit maps, comparing ranks only for those in a small hash table. Sines,
// cosines, colours and cell-to-pixel tables are made once per run, the offsets of the
// front once per step; nothing in the loop over points calls libm or divides. Threads
// come from a pool created once; a step too small to share runs on the calling thread.

#include <cstdint>
#include <vector>

#include "store/slots.hpp"
#include "sim/field.hpp"
#include "sim/thread_pool.hpp"
#include "toolkit/colour.hpp"

namespace polycryst::sim {

struct FastHit {
  std::uint32_t cell;  // x << shift | y
  std::uint32_t rank;
};
// The extremes of the front's offsets over a chunk of AngleChunk angles.
inline constexpr int AngleChunk = 64;
struct FrontReach {
  double dxMin, dxMax, dyMin, dyMax;
};
struct FastHits {
  std::vector<FastHit> buffer;  // grows in the first steps of a run, then stays
  std::size_t count = 0;
};

class FastGrowth {
 public:
  // A step is shared only when each thread gets at least pointsPerSlice points: below
  // that, waking another thread costs more than it saves. Tests lower it to slice always.
  static constexpr std::int64_t DefaultPointsPerSlice = 256 * 1024;
  // The cell loops: built for AVX2 where the processor has it, or for the baseline of
  // every x86-64 processor. The results are the same; tests run both.
  enum class CellLoops { Fastest, Baseline };
  explicit FastGrowth(int threads = MachineThreads(), std::int64_t pointsPerSlice = DefaultPointsPerSlice,
                      CellLoops loops = CellLoops::Fastest);

  int Threads() const { return pool_.Threads(); }
  bool UsesAvx2() const { return avx2_; }

  // The same contract and results as GrowthStep(field, store, k, plate).
  bool Step(Field& field, store::SlotStore& store, int k, Plate plate);

 private:
  struct RunKey {
    const Field* field = nullptr;
    int slot = 0, mode = 0, nuclei = 0, height = 0, scale = 0, size = 0;
    Plate plate = Plate::Off;
    friend bool operator==(const RunKey&, const RunKey&) = default;
  };

  void Prepare(const Field& field, const RunKey& key, int step, std::int32_t count);
  void PreparePixels(const Field& field, int size);
  template <class Walk>
  void SampleSlice(int slice, int slices, Walk&& walk);
  void AimFront(double r);
  void SampleSpherulites(const Field& field, int slice, int slices);
  void SampleCylindrites(const Field& field, int slice, int slices, double r);
  void Claim(Field& field, store::SlotStore& store, int k, int slices);

  ThreadPool pool_;
  std::int64_t pointsPerSlice_;
  bool avx2_;
  RunKey run_;
  int lastStep_ = -1;
  std::int32_t lastCount_ = -1;
  int shift_ = 0;  // bits of a coordinate in a cell number
  double pixelScale_ = 0.0;

  // Bit maps by cell number: cells taken, cells hit this step, cells hit more than once.
  // They stay in a core's cache where an array by cell would not.
  std::vector<std::uint64_t> occupied_, reached_, shared_;
  std::vector<FastHit> best_;  // smallest rank on a cell hit more than once, hashed by cell
  std::vector<std::uint32_t> usedSlots_;
  std::vector<FastHits> hits_;  // per slice
  std::vector<std::uint32_t> winning_;
  std::vector<std::uint32_t> pixelRank_;  // largest winning rank + 1 per pixel, this step
  std::vector<int> paintedPixels_;
  std::vector<int> pixelOf_;  // pixel column (or row) of a cell coordinate

  // Per run: the points of one nucleus on each side, A and B: the angles of the
  // spherulite front, or the positions along a cylindrite's needle.
  std::int64_t walk_ = 0;
  // Per run: the angles of the spherulite front, or the needles of the cylindrites.
  std::vector<double> cos_, sin_;
  std::vector<toolkit::Rgb> colours_;  // per angle, or per nucleus (index j - 1)
  // Per step, spherulites: the front's offsets per angle.
  std::vector<double> dx_, dy_;
  std::vector<FrontReach> reach_;  // reserved per run, so a step does not allocate
};

}  // namespace polycryst::sim
