#pragma once
// The growth step, fast and on several threads, with exactly the results of GrowthStep.
//
// Why it is exact. GrowthStep claims the points of a step one after another in a fixed
// order (spherulites and sporadic runs: angle, nucleus, A before B; cylindrites: nucleus,
// needle position, A before B): a point takes its cell if the cell is still amorphous,
// and paints the cell's pixel. A sporadic step begins with the births, which draw from
// the generator and take their cells in their order before any front moves: the fast
// step makes them through the same code (sim/nucleation.hpp), on the calling thread,
// taking the cells into its own maps as it takes them into the field, so the fronts find
// the field as GrowthStep's do; a nucleus born in the step has radius 0 and no front.
// The fast step claims in that same order, straight into the field; what it changes is
// which points it looks at, and who looks:
//   1. Dead chunks. The points come in chunks (AngleChunk consecutive angles of one
//      nucleus's side, or as many needle positions). Every coordinate of a chunk lies
//      between the coordinates of its extreme offsets (rounding is monotonic; a sporadic
//      nucleus's offsets are the unit front's times its radius, and multiplying by
//      r > 0 keeps order too, so its chunk's extremes are the unit chunk's times r), so the
//      cells of a chunk inside the field lie in a rectangle found exactly, with the same
//      truncation. If every 8 x 8 tile of the rectangle was full when the step began, no
//      point of the chunk can claim anything, and the chunk is not computed at all. A
//      map of full tiles is kept as cells are taken.
//   2. Candidates. Of a computed chunk only the points on a cell amorphous when the
//      chunk began, and other than the previous point's of the same side, can claim:
//      the previous point came first, and either took the cell or found it taken. The
//      candidates are claimed in the plain order, each testing its cell again.
//   3. Strips. Threads share a step by columns of the field: each walks all points in
//      the plain order and claims only the cells of its strip. Every cell still sees the
//      points that reach it in the plain order; every pixel's cells lie in one strip
//      (strip edges are multiples of 8 cells, a pixel 1, 2 or 4 wide), so its last claim
//      is the plain step's last. The plain step stops when the count reaches the field's
//      cells; when the count agrees with the cells taken that is the last free cell, after
//      which nothing can claim, so strips need not stop. Otherwise one strip takes the
//      step, counts, and stops where the plain step stops.
// The coordinates are computed with the same double operations as GrowthStep (m / 8.0
// and m * 0.125 are the same exact number), so every point lands in the same cell.
//
// What makes it fast: late in a run most chunks are dead; the cells of the others are
// computed by branch-free loops the compiler vectorises, built for the baseline and for
// AVX2 and picked when the FastGrowth is made, and the repeats found by a vector
// compare. The wrap at the field's edge is taken only by the chunks that may leave the
// field. Candidates are found side by side, where their cells lie together, and then
// claimed in the plain order. Occupancy is a bit map (512 KB at 2000 x 2000) kept in
// step with the grid. Sines, cosines, colours and cell-to-pixel tables are made once per
// run, the front's offsets once per step; nothing in the loop over points calls libm or
// divides. Threads come from a pool created once; a step too small to share runs on the
// calling thread.

#include <cstdint>
#include <vector>

#include "store/slots.hpp"
#include "sim/field.hpp"
#include "sim/generator.hpp"
#include "sim/thread_pool.hpp"
#include "toolkit/colour.hpp"

namespace polycryst::sim {

// The extremes of the front's offsets over a chunk of AngleChunk angles.
inline constexpr int AngleChunk = 64;
struct FrontReach {
  double dxMin, dxMax, dyMin, dyMax;
};
struct DeadTest;

class FastGrowth {
 public:
  // A step is shared only when each thread gets at least pointsPerSlice points: below
  // that, waking another thread costs more than it saves. Tests lower it to share
  // every step, and raise it to share none.
  static constexpr std::int64_t DefaultPointsPerSlice = 256 * 1024;
  // The cell loops: built for AVX2 where the processor has it, or for the baseline of
  // every x86-64 processor. The results are the same; tests run both.
  enum class CellLoops { Fastest, Baseline };
  explicit FastGrowth(int threads = MachineThreads(), std::int64_t pointsPerSlice = DefaultPointsPerSlice,
                      CellLoops loops = CellLoops::Fastest);

  int Threads() const { return pool_.Threads(); }
  bool UsesAvx2() const { return avx2_; }

  // The same contract and results as GrowthStep(field, store, k, plate, generator).
  bool Step(Field& field, store::SlotStore& store, int k, Plate plate, Generator* generator = nullptr);

  // Points whose cells were computed, over all steps so far: the others lay in dead
  // chunks. A chunk on the edge of two strips is computed by both.
  std::int64_t ComputedPoints() const { return computedPoints_; }

 private:
  struct RunKey {
    const Field* field = nullptr;
    int slot = 0;
    store::SlotMode mode{};
    int nuclei = 0, height = 0, scale = 0, size = 0;
    Plate plate = Plate::Off;
    friend bool operator==(const RunKey&, const RunKey&) = default;
  };
  // What a strip needs of its own: a chunk's cells and candidates of every live side.
  struct StripWork {
    std::vector<std::uint32_t> cells;
    std::vector<std::uint64_t> candidates;  // bit q: point q of the side may claim
    std::vector<std::uint32_t> order;       // the candidates' places in cells, in claim order
    std::vector<int> nuclei;                // the discs whose front reaches the strip
    std::int32_t claimed = 0;
    std::int64_t computed = 0;
  };

  void Prepare(const Field& field, const RunKey& key, int step, std::int32_t count);
  void MakeRunTables(const Field& field, const RunKey& key);
  void EnsureStripRoom(std::size_t nuclei);
  bool BearSporadicNuclei(Field& field, store::SlotStore& store, int k, Plate plate, Generator* generator, int t);
  void AimFront(double r);
  void CountTaken(std::uint32_t x, std::uint32_t y);
  DeadTest Dead() const;
  // One strip's walk over every point of a step, in the plain order: one function per
  // growth mode, sharing the strip's StripWalk.
  struct StripWalk;
  void ClaimStrip(Field& field, int strip, int strips, double r, std::int32_t stopAt);
  void ClaimSpherulites(StripWalk& walk);
  void ListSpherulitesReaching(StripWalk& walk) const;
  int ComputeSpheruliteChunk(StripWalk& walk, std::int64_t i, int n) const;
  bool ClaimSpheruliteChunk(StripWalk& walk, int live, std::int64_t i, int n);
  void ClaimSporadic(StripWalk& walk);
  void ListSporadicReaching(StripWalk& walk) const;
  int ComputeSporadicChunk(StripWalk& walk, std::int64_t i, int n) const;
  void ClaimCylindrites(StripWalk& walk, double r);
  bool Claim(StripWalk& walk, std::uint32_t cell, toolkit::Rgb colour);

  ThreadPool pool_;
  std::int64_t pointsPerSlice_;
  bool avx2_;
  RunKey run_;
  int lastStep_ = -1;
  std::int32_t lastCount_ = -1;
  int shift_ = 0;  // bits of a coordinate in a cell number
  double pixelScale_ = 0.0;

  // Cells taken, by cell number x << shift_ | y: it stays in a core's cache where the
  // grid would not.
  std::vector<std::uint64_t> occupied_;
  std::int32_t taken_ = 0;  // cells taken, as the bit map holds them
  // Cells taken per tile of 8 x 8, and a bit map of the full tiles, by tile number
  // (x / 8) << tileShift_ | y / 8.
  std::vector<std::uint8_t> tileCount_;
  std::vector<std::uint64_t> fullTiles_;
  int tileShift_ = 0;
  std::int64_t computedPoints_ = 0;
  std::vector<StripWork> strips_;
  std::vector<int> pixelOf_;  // pixel column (or row) of a cell coordinate

  // Per run: the points of one nucleus on each side, A and B: the angles of the
  // spherulite front, or the positions along a cylindrite's needle.
  std::int64_t pointsPerSide_ = 0;
  // Per run: the angles of the spherulite front, or the needles of the cylindrites.
  std::vector<double> cos_, sin_;
  std::vector<toolkit::Rgb> colours_;  // per angle, or per nucleus (index j - 1)
  // Per step, spherulites: the front's offsets per angle.
  std::vector<double> dx_, dy_;
  std::vector<FrontReach> reach_;  // reserved per run, so a step does not allocate
  // Sporadic: the step under way and its nuclei with a front (the first of field.Born);
  // reach_ is the unit front's.
  int step_ = 0;
  std::int32_t growing_ = 0;
};

}  // namespace polycryst::sim
