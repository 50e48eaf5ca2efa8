/*
 * Holds FastGrowth::Step against the plain GrowthStep on the same seeded runs. Each comparison
 * covers crystal counts, nucleus counts, generator state, recorded series, grid and picture, for
 * several thread counts, both cell-loop kinds and both the sliced and the direct claiming path.
 * Fixed-nucleus runs are compared in lock step. Sporadic runs record the plain step's run once,
 * then replay it against each fast configuration. A global operator new counts allocations so one
 * test can require a second, same-sized run to allocate nothing. Another test requires the fast
 * step to skip most sampled points late in a run.
 */
#include "sim/fast_growth.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <ostream>
#include <sstream>
#include <utility>
#include <vector>

#include "sim/colours.hpp"
#include "sim/growth.hpp"
#include "support/core_fixture.hpp"

// Every allocation of this test program, counted.
namespace {
// Relaxed ordering is enough: only the total is read, between steps, and worker threads may
// allocate concurrently.
std::atomic<long> allocations{0};
}  // namespace

// Replaces the global allocator for the whole test program; size 0 is rounded to 1 so malloc gives
// a distinct pointer, and a failed malloc throws as the standard operator new must.
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// g++ takes these for frees of what the library's own operator new returned.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
// The sized form must free too, or sized deletes would reach the library's version and not match
// this malloc.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace polycryst::sim {
namespace {

using store::SlotMode;
using testing::Core;

// Nuclei and height are read only by Start; rate only by StartSporadic.
struct Case {
  SlotMode mode;
  int nuclei;
  int height;
  int scale;
  Plate plate;
  double rate = 0.0;  // sporadic
};

std::string ModeName(SlotMode mode) {
  return mode == SlotMode::Spherulite ? "Spherulites" : mode == SlotMode::Cylindrite ? "Cylindrites" : "Sporadic";
}

// Found by gtest through argument lookup to print a Case in failure messages and traces.
void PrintTo(const Case& c, std::ostream* os) {
  *os << ModeName(c.mode) << " N " << c.nuclei << " h " << c.height << " I " << c.rate << " scale " << c.scale
      << " plate " << (c.plate == Plate::On ? "on" : "off");
}

// A sporadic start ignores nuclei and height; the other modes ignore rate.
StartResult StartCase(Core& core, const Case& c) {
  return c.mode == SlotMode::Sporadic ? core.StartSporadic(c.rate) : core.Start(c.nuclei, c.mode, c.height);
}

// Every step cut into one slice per thread, however few its points; or every step
// claimed directly, however many.
constexpr std::int64_t AlwaysSlice = 1;
constexpr std::int64_t NeverSlice = std::numeric_limits<std::int64_t>::max();

// The fast step against the plain one, step by step: counts, series, grid and picture.
void ExpectSameRun(const Case& c, int threads, FastGrowth::CellLoops loops = FastGrowth::CellLoops::Fastest,
                   std::int64_t pointsPerSlice = AlwaysSlice) {
  // Every assertion below carries the case, thread count and path, so a failure names its
  // configuration.
  SCOPED_TRACE(::testing::Message() << ::testing::PrintToString(c) << ", threads " << threads
                                    << (loops == FastGrowth::CellLoops::Baseline ? ", baseline loops" : "")
                                    << (pointsPerSlice == NeverSlice ? ", claimed directly" : ""));
  // Two cores built and started the same way; the fast one must then reproduce the reference step
  // for step.
  Core reference(c.scale);
  Core fast(c.scale);
  ASSERT_EQ(StartCase(reference, c), StartResult::Accepted);
  ASSERT_EQ(StartCase(fast, c), StartResult::Accepted);
  // The picture is painted after Start so both bitmaps begin from the same background.
  BlankFieldImage(reference.field, c.plate);
  BlankFieldImage(fast.field, c.plate);
  FastGrowth growth(threads, pointsPerSlice, loops);
  if (loops == FastGrowth::CellLoops::Baseline) {
    // The baseline loops must not report the AVX2 path, or the baseline check would test the AVX2
    // path twice.
    ASSERT_FALSE(growth.UsesAvx2());
  }
  while (true) {
    const bool a = GrowthStep(reference.field, reference.store, 1, c.plate, &reference.generator);
    const bool b = growth.Step(fast.field, fast.store, 1, c.plate, &fast.generator);
    // Both must end on the same step; the comparison happens before the break so a one-sided end
    // fails.
    ASSERT_EQ(a, b);
    if (!a) break;
    // After a step, StepIndex is the index of the series entries that step just wrote.
    const int t = reference.store.StepIndex;
    ASSERT_EQ(fast.store.StepIndex, t);
    ASSERT_EQ(fast.store.CrystalCount, reference.store.CrystalCount) << "step " << t;
    ASSERT_EQ(fast.store.SlotNuclei[1], reference.store.SlotNuclei[1]) << "step " << t;
    // Equal generator state shows both consumed the same number of draws.
    ASSERT_EQ(fast.generator.Low(), reference.generator.Low()) << "step " << t;
    ASSERT_EQ(fast.store.SlotX[1][t], reference.store.SlotX[1][t]);
    ASSERT_EQ(fast.store.SlotRate[1][t], reference.store.SlotRate[1][t]);
    // Picture comparisons are costly at scale 4, so there only every 16th step is checked; smaller
    // fields are checked every step.
    if (c.scale < 4 || t % 16 == 0) {
      ASSERT_TRUE(fast.field.FieldBitmap == reference.field.FieldBitmap) << "picture differs at step " << t;
    }
  }
  EXPECT_TRUE(fast.field.FieldBitmap == reference.field.FieldBitmap);
  EXPECT_TRUE(fast.field.Grid == reference.field.Grid);
}

class FastGrowthRuns : public ::testing::TestWithParam<Case> {};

TEST_P(FastGrowthRuns, EqualThePlainStepForEveryThreadCount) {
  const Case& c = GetParam();
  // 3 threads gives slices of unequal size; 8 gives more slices than small steps may need.
  for (int threads : {1, 2, 3, 8}) ExpectSameRun(c, threads);
  // On a processor with AVX2 the loops every other processor runs are checked too.
  ExpectSameRun(c, 2, FastGrowth::CellLoops::Baseline);
  // The path of steps too small to share.
  for (const auto loops : {FastGrowth::CellLoops::Fastest, FastGrowth::CellLoops::Baseline}) {
    // One thread with NeverSlice exercises the direct-claim path under both loop kinds.
    ExpectSameRun(c, 1, loops, NeverSlice);
  }
}

// Builds a unique test name; the rate is scaled by 10 and truncated, so rate 0.5 gives Rate5 and
// 100.0 gives Rate1000.
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
  const Case& c = param.param;
  std::ostringstream name;
  name << ModeName(c.mode);
  if (c.mode == SlotMode::Sporadic) {
    name << "Rate" << static_cast<int>(c.rate * 10);
  } else {
    name << "N" << c.nuclei;
  }
  name << "Scale" << c.scale;
  return name.str();
}

// Case fields in order: mode, nuclei, height, scale, plate; the two spherulite scale-1 runs differ
// in nuclei and plate.
INSTANTIATE_TEST_SUITE_P(Modes, FastGrowthRuns,
                         ::testing::Values(Case{SlotMode::Spherulite, 25, 0, 1, Plate::Off},  // fills mid-step
                                           Case{SlotMode::Spherulite, 7, 0, 1, Plate::On},
                                           Case{SlotMode::Spherulite, 40, 0, 2, Plate::On},
                                           Case{SlotMode::Spherulite, 120, 0, 2, Plate::Off},
                                           Case{SlotMode::Cylindrite, 25, 25, 1, Plate::On},  // the step limit
                                           Case{SlotMode::Cylindrite, 60, 8, 2, Plate::Off},
                                           Case{SlotMode::Cylindrite, 90, 180, 2, Plate::On}),  // longest needle
                         CaseName);

// The largest field: seconds each, so `make test` leaves them to `make test-all`.
INSTANTIATE_TEST_SUITE_P(Heavy, FastGrowthRuns,
                         ::testing::Values(Case{SlotMode::Spherulite, 300, 0, 4, Plate::Off},
                                           Case{SlotMode::Cylindrite, 500, 30, 4, Plate::On}),
                         CaseName);

// Sporadic runs: the plain step's run is recorded once, for it costs most of the time
// (every nucleus sweeps every angle), and every way of the fast step held against it.
struct StepRecord {
  // One step's state: counts, the slot's series entries, the generator's low word and a hash of
  // the picture.
  std::int32_t count, nuclei;
  double x, rate;
  std::uint32_t generatorLow;
  std::uint64_t picture;
  // Defaulted equality compares every field, so a single differing pixel shows through the picture
  // hash.
  friend bool operator==(const StepRecord&, const StepRecord&) = default;
};
// A whole run: every step plus the final grid, picture and the list of births as (x, y, step).
struct RunRecord {
  std::vector<StepRecord> steps;
  std::vector<std::int16_t> grid;
  toolkit::Picture picture;
  std::vector<std::array<std::int32_t, 3>> born;
};

// Folds every byte of the picture into 64 bits, xor then multiply per byte, so a changed byte
// almost surely changes the result.
std::uint64_t Fingerprint(const toolkit::Picture& picture) {
  std::uint64_t h = 14695981039346656037ull;
  for (const std::uint8_t b : picture.Bytes()) h = (h ^ b) * 1099511628211ull;
  return h;
}

// Steps slot 1 of core to its end with step(core), recording every step.
template <class Step>
RunRecord RecordRun(const Case& c, Step&& step) {
  // Each record builds its own Core, so the reference and every fast run start from the same
  // state.
  Core core(c.scale);
  EXPECT_EQ(StartCase(core, c), StartResult::Accepted);
  BlankFieldImage(core.field, c.plate);
  RunRecord run;
  // Step returns false once the run ends; only the steps that were taken are recorded.
  while (step(core)) {
    const int t = core.store.StepIndex;
    run.steps.push_back({core.store.CrystalCount, core.store.SlotNuclei[1], core.store.SlotX[1][t],
                         core.store.SlotRate[1][t], core.generator.Low(), Fingerprint(core.field.FieldBitmap)});
  }
  run.grid = core.field.Grid;
  run.picture = core.field.FieldBitmap;
  for (const BornNucleus& b : core.field.Born) run.born.push_back({b.x, b.y, b.step});
  return run;
}

class SporadicRuns : public ::testing::TestWithParam<Case> {};

TEST_P(SporadicRuns, EqualThePlainStepForEveryThreadCount) {
  const Case& c = GetParam();
  // The plain run is recorded once and reused for all seven fast configurations below.
  const RunRecord reference = RecordRun(c, [&](Core& core) {
    return GrowthStep(core.field, core.store, 1, c.plate, &core.generator);
  });
  // More than one birth is required, or nothing could compete for cells and the comparison would
  // prove little.
  ASSERT_GT(reference.born.size(), 1u);
  struct Way {
    int threads;
    FastGrowth::CellLoops loops;
    std::int64_t pointsPerSlice;
  };
  constexpr auto Fastest = FastGrowth::CellLoops::Fastest, Baseline = FastGrowth::CellLoops::Baseline;
  // The same seven configurations ExpectSameRun covers: four thread counts, the baseline loops and
  // both loop kinds claimed directly.
  for (const Way& way : {Way{1, Fastest, AlwaysSlice}, Way{2, Fastest, AlwaysSlice}, Way{3, Fastest, AlwaysSlice},
                         Way{8, Fastest, AlwaysSlice}, Way{2, Baseline, AlwaysSlice}, Way{1, Fastest, NeverSlice},
                         Way{1, Baseline, NeverSlice}}) {
    SCOPED_TRACE(::testing::Message() << way.threads << " threads" << (way.loops == Baseline ? ", baseline loops" : "")
                                      << (way.pointsPerSlice == NeverSlice ? ", claimed directly" : ""));
    FastGrowth growth(way.threads, way.pointsPerSlice, way.loops);
    const RunRecord fast = RecordRun(c, [&](Core& core) {
      return growth.Step(core.field, core.store, 1, c.plate, &core.generator);
    });
    // Steps are compared over the shorter run first so the first differing step is reported;
    // lengths are checked after.
    for (std::size_t i = 0; i < std::min(fast.steps.size(), reference.steps.size()); ++i) {
      ASSERT_TRUE(fast.steps[i] == reference.steps[i]) << "step " << i + 1;
    }
    ASSERT_EQ(fast.steps.size(), reference.steps.size());
    EXPECT_TRUE(fast.grid == reference.grid);
    EXPECT_TRUE(fast.picture == reference.picture);
    EXPECT_EQ(fast.born, reference.born);
  }
}

// Rate 100 at scale 1 bears many nuclei per step; rate 0.5 bears few over many steps.
INSTANTIATE_TEST_SUITE_P(Modes, SporadicRuns,
                         ::testing::Values(Case{SlotMode::Sporadic, 0, 0, 1, Plate::Off, 100.0},  // many births a step
                                           Case{SlotMode::Sporadic, 0, 0, 1, Plate::On, 0.5},  // few, many steps
                                           Case{SlotMode::Sporadic, 0, 0, 2, Plate::On, 5.0}),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Heavy, SporadicRuns, ::testing::Values(Case{SlotMode::Sporadic, 0, 0, 4, Plate::Off, 20.0}),
                         CaseName);

// More births than the room reserved for them: the strips' room grows with them.
TEST(FastGrowth, TakesMoreBirthsThanTheRoomReserved) {
  // Rate 100 in the small field bears well over 200 nuclei in all (checked below).
  Core reference(1), fast(1);
  for (Core* core : {&reference, &fast}) {
    ASSERT_EQ(core->StartSporadic(100.0), StartResult::Accepted);
    // Asks Born to drop its spare capacity, so births must grow it during the run.
    core->field.Born.shrink_to_fit();
    BlankFieldImage(core->field, Plate::Off);
  }
  // Three threads, so births are gathered per strip and then merged.
  FastGrowth growth(3, AlwaysSlice);
  while (GrowthStep(reference.field, reference.store, 1, Plate::Off, &reference.generator)) {
    ASSERT_TRUE(growth.Step(fast.field, fast.store, 1, Plate::Off, &fast.generator));
    ASSERT_EQ(fast.store.CrystalCount, reference.store.CrystalCount) << "step " << reference.store.StepIndex;
  }
  // Confirms the run really produced more births than a small reserve would hold.
  EXPECT_GT(reference.field.Born.size(), 200u);
  EXPECT_TRUE(fast.field.Grid == reference.field.Grid);
  EXPECT_TRUE(fast.field.FieldBitmap == reference.field.FieldBitmap);
}

TEST(FastGrowth, AllocatesNothingOnceARunOfTheSameSizeHasRun) {
  // Every mode under both the sliced and the direct path.
  for (const auto& [mode, pointsPerSlice] :
       {std::pair{SlotMode::Spherulite, AlwaysSlice}, std::pair{SlotMode::Cylindrite, AlwaysSlice},
        std::pair{SlotMode::Sporadic, AlwaysSlice}, std::pair{SlotMode::Spherulite, NeverSlice},
        std::pair{SlotMode::Cylindrite, NeverSlice}, std::pair{SlotMode::Sporadic, NeverSlice}}) {
    // One Core and one FastGrowth serve both runs, so buffers sized by the first run can be reused
    // by the second.
    Core core(2);
    FastGrowth growth(3, pointsPerSlice);
    long during = 0;
    for (int run = 0; run < 2; ++run) {
      // Reseeding and clearing the slot makes the second run repeat the first; Start refuses a
      // slot that still holds a run.
      core.generator.Seed(7);
      store::ClearSlot(core.store, 1);
      ASSERT_EQ(mode == SlotMode::Sporadic ? core.StartSporadic(20.0) : core.Start(200, mode, 20),
                StartResult::Accepted);
      BlankFieldImage(core.field, Plate::On);
      // Only the steps are counted; Start and the painting may allocate.
      const long before = allocations.load();
      int steps = 0;
      // The loop also stops once the field is full.
      while (growth.Step(core.field, core.store, 1, Plate::On, &core.generator) &&
             core.store.CrystalCount < core.store.SlotCells[1]) {
        ++steps;
      }
      // Overwritten each run, so only the second run's count is checked.
      during = allocations.load() - before;
      // More than 10 steps keeps the zero count from being trivially true.
      ASSERT_GT(steps, 10);
    }
    EXPECT_EQ(during, 0) << "allocations in the second run, mode " << static_cast<int>(mode);
  }
}

TEST(FastGrowth, FillsInTheMiddleOfAStepLikeThePlainStep) {
  // Almost full: the first claims of the step take the last cells.
  for (const auto& [threads, pointsPerSlice] : {std::pair{1, NeverSlice}, std::pair{1, AlwaysSlice},
                                               std::pair{2, AlwaysSlice}, std::pair{3, AlwaysSlice},
                                               std::pair{8, AlwaysSlice}}) {
    SCOPED_TRACE(::testing::Message() << threads << " threads" << (pointsPerSlice == NeverSlice ? ", direct" : ""));
    Core reference(1);
    Core fast(1);
    for (Core* core : {&reference, &fast}) {
      // Nucleus 1 sits in a freed box; nuclei 2 and 3 share one freed cell at (299, 300).
      core->StartWithNuclei({{100, 100}, {300, 300}, {301, 300}});
      std::fill(core->field.Grid.begin(), core->field.Grid.end(), std::int16_t{1});
      // Frees an 11 by 20 box, 220 cells around nucleus 1.
      for (int x = 95; x < 106; ++x) {
        for (int y = 90; y < 110; ++y) core->field.Grid[static_cast<std::size_t>(x) * GridSide + y] = 0;
      }
      core->field.Grid[static_cast<std::size_t>(299) * GridSide + 300] = 0;
      // The count allows only 7 more claims, far fewer than the 221 free cells, so the field fills
      // partway through the first step.
      core->store.CrystalCount = core->store.SlotCells[1] - 7;
      BlankFieldImage(core->field, Plate::On);
    }
    FastGrowth growth(threads, pointsPerSlice);
    // No generator is passed, so these steps bear no nuclei.
    for (int t = 0; t < 3; ++t) {
      ASSERT_EQ(GrowthStep(reference.field, reference.store, 1, Plate::On),
                growth.Step(fast.field, fast.store, 1, Plate::On));
    }
    EXPECT_EQ(fast.store.CrystalCount, reference.store.CrystalCount);
    EXPECT_EQ(fast.store.SlotX[1], reference.store.SlotX[1]);
    EXPECT_TRUE(fast.field.Grid == reference.field.Grid);
    EXPECT_TRUE(fast.field.FieldBitmap == reference.field.FieldBitmap);
  }
}

}  // namespace
}  // namespace polycryst::sim

namespace polycryst::sim {
namespace {

// Late in a run most chunks of points lie in tiles taken long before: whole runs compute
// far fewer points than they sample, and still equal the plain step (above). (Strips
// compute the chunks on their edges twice.)
TEST(FastGrowth, SkipsTheChunksOfTakenTiles) {
  // Only the fixed-nucleus modes; 200 nuclei with height 40.
  for (const SlotMode mode : {SlotMode::Spherulite, SlotMode::Cylindrite}) {
    Core core(1);
    ASSERT_EQ(core.Start(200, mode, 40), StartResult::Accepted);
    BlankFieldImage(core.field, Plate::Off);
    FastGrowth growth(1);
    // Points sampled per step: cylindrites 2 x 200 x 313 = 125,200; spherulites two points per
    // angle per nucleus, with dtheta about 0.00488, giving about 644 angles and 257,600 points.
    const double perStep = mode == SlotMode::Cylindrite
                               ? 2.0 * 200 * (8 * 40 - 7)
                               : 2.0 * 200 * std::floor(Pi / (std::pow(200, 0.33) * AngleCoefficient(1)) + 1);
    double sampled = 0.0;
    while (growth.Step(core.field, core.store, 1, Plate::Off)) sampled += perStep;
    // Late steps fall mostly in taken tiles, so fewer than 75% of the sampled points may be
    // computed over the run.
    EXPECT_LT(static_cast<double>(growth.ComputedPoints()), 0.75 * sampled) << static_cast<int>(mode);
    // But some must be, or the counter would not be counting.
    EXPECT_GT(growth.ComputedPoints(), 0);
  }
}

}  // namespace
}  // namespace polycryst::sim
