/*
 * Checks how a run is started: the order in which the conditions are validated, and what each
 * refusal leaves recorded. It also checks which slot conditions an accepted start records, the
 * nuclei drawn from the start-up generator, and that a slot holding a run is left untouched.
 * Sporadic runs check their rate instead of nuclei, and StartRun clears the grid one cell beyond
 * the field. Each test builds its own Core, so the generator state follows from the Core's
 * construction alone.
 */
#include "sim/start.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "sim/colours.hpp"
#include "support/core_fixture.hpp"

namespace polycryst::sim {
namespace {

using store::SlotMode;
using testing::Core;

// slotMode is the expected SlotMode as an integer; scale defaults to the 1000-cell field.
struct ConditionCase {
  int nuclei;
  SlotMode mode;
  int height;
  StartResult expected;
  int slotMode;  // SlotMode afterwards
  int scale = 2;
};

void PrintTo(const ConditionCase& c, std::ostream* os) {
  *os << c.nuclei << ' ' << (c.mode == SlotMode::Spherulite ? "spherulite" : "cylindrite") << ' ' << c.height
      << " scale " << c.scale;
}

class StartConditionsTest : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(StartConditionsTest, ChecksInTheirOrder) {
  const ConditionCase& c = GetParam();
  Core core(c.scale);
  const StartResult result = core.Start(c.nuclei, c.mode, c.height);
  EXPECT_EQ(result, c.expected);
  // Every start in these tests goes to slot 1.
  const int k = 1;
  if (result == StartResult::Accepted) {
    EXPECT_GT(core.store.SlotNuclei[k], 0);
  } else {
    // A refusal leaves no nuclei and no height recorded.
    EXPECT_EQ(core.store.SlotNuclei[k], 0);
    EXPECT_EQ(core.store.SlotHeight[k], 0);
  }
  EXPECT_EQ(static_cast<int>(core.store.SlotMode[k]), c.slotMode);
}

constexpr StartResult Accepted = StartResult::Accepted;
constexpr StartResult BadNuclei = StartResult::BadNuclei;
constexpr StartResult BadHeight = StartResult::BadHeight;
constexpr StartResult BadFieldScale = StartResult::BadFieldScale;

// Limits shown: nuclei 1..2500, height 1..180 for cylindrites only; the field scale is checked
// first, so 0 nuclei at scale 0 reports BadFieldScale, not BadNuclei.
INSTANTIATE_TEST_SUITE_P(
    Table, StartConditionsTest,
    ::testing::Values(
        ConditionCase{25, SlotMode::Spherulite, -1, Accepted, 1},  // the height is not read for spherulites
        ConditionCase{2500, SlotMode::Spherulite, 0, Accepted, 1},
        ConditionCase{1, SlotMode::Spherulite, 0, Accepted, 1},
        ConditionCase{2501, SlotMode::Spherulite, 0, BadNuclei, 0},
        ConditionCase{0, SlotMode::Spherulite, 0, BadNuclei, 0},
        ConditionCase{-3, SlotMode::Spherulite, 0, BadNuclei, 0},
        ConditionCase{-1, SlotMode::Spherulite, 0, BadNuclei, 0},  // what the window reads from a word
        // An invalid number in cylindrite mode gives only the first message, before the mode is read.
        ConditionCase{0, SlotMode::Cylindrite, 0, BadNuclei, 0},
        ConditionCase{25, SlotMode::Cylindrite, 180, Accepted, 2},
        ConditionCase{25, SlotMode::Cylindrite, 1, Accepted, 2},
        ConditionCase{25, SlotMode::Cylindrite, 181, BadHeight, 2},  // the mode stays recorded
        ConditionCase{25, SlotMode::Cylindrite, 0, BadHeight, 2},
        ConditionCase{25, SlotMode::Cylindrite, -1, BadHeight, 2},
        // A field the radios cannot choose is refused before anything is recorded.
        ConditionCase{25, SlotMode::Cylindrite, 25, BadFieldScale, 0, 3},
        ConditionCase{0, SlotMode::Spherulite, 0, BadFieldScale, 0, 0}));

// Cells are the field side squared, maximum steps equal the side, and the shape is pi for
// spherulites and 50.0 for this cylindrite.
TEST(StartRun, RecordsTheSlotsConditions) {
  struct Case {
    int scale;
    SlotMode mode;
    int cells, maxSteps;
    double shape;
  };
  for (const Case c : {Case{1, SlotMode::Spherulite, 250000, 500, 3.141592653589793},
                       Case{2, SlotMode::Cylindrite, 1000000, 1000, 50.0},
                       Case{4, SlotMode::Spherulite, 4000000, 2000, 3.141592653589793}}) {
    Core core(c.scale);
    // Nonzero values beforehand show that Start resets the step and the count.
    core.store.StepIndex = 77;
    core.store.CrystalCount = 99;
    ASSERT_TRUE(core.Start(25, c.mode, 25) == StartResult::Accepted);
    const store::SlotStore& s = core.store;
    EXPECT_EQ(core.field.FieldSize, 500 * c.scale);
    EXPECT_EQ(s.SlotCells[1], c.cells);
    EXPECT_EQ(s.SlotMaxSteps[1], c.maxSteps);
    EXPECT_EQ(s.SlotShape[1], c.shape);
    EXPECT_EQ(s.SlotHeight[1], c.mode == SlotMode::Cylindrite ? 25 : 0);
    EXPECT_EQ(s.StepIndex, 0);
    EXPECT_EQ(s.CrystalCount, 0);
    EXPECT_EQ(s.SlotTime[1][0], 0.0);
  }
}

// The first nucleus comes from the generator's start-up state; scale 1 and scale 2 give different
// cells.
TEST(StartRun, FirstNucleusAfterStartUp) {
  struct Case {
    int scale;
    SlotMode mode;
    int x, y;
    double angle;
  };
  for (const Case c : {Case{2, SlotMode::Spherulite, 549, 604, 0.0}, Case{1, SlotMode::Spherulite, 49, 104, 0.0},
                       Case{2, SlotMode::Cylindrite, 549, 604, 1.5554}}) {
    Core core(c.scale);
    ASSERT_TRUE(core.Start(25, c.mode, 10) == StartResult::Accepted);
    EXPECT_EQ(core.field.NucleusX[1], c.x);
    EXPECT_EQ(core.field.NucleusY[1], c.y);
    if (c.mode == SlotMode::Cylindrite) {
      // Written as the product, so the comparison matches bit for bit the angle built from an
      // integer draw.
      EXPECT_EQ(core.field.NucleusAngle[1], 15554 * 0.0001);
    }
  }
}

// A generator seeded with 1 replays the core's draws: x, y and angle per nucleus in turn, not all
// x values first.
TEST(StartRun, CylindriteDrawsInterleaveNucleusByNucleus) {
  Core core;
  ASSERT_TRUE(core.Start(3, SlotMode::Cylindrite, 5) == StartResult::Accepted);
  Generator g;
  g.Seed(1);
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(core.field.NucleusX[j], g.RandomBelow(1000));
    EXPECT_EQ(core.field.NucleusY[j], g.RandomBelow(1000));
    EXPECT_EQ(core.field.NucleusAngle[j], g.RandomBelow(31416) * 0.0001);
  }
}

// A second Start on a running slot reports SlotHoldsRun and leaves the nuclei, mode, counters,
// positions and generator untouched.
TEST(StartRun, RefusesASlotThatHoldsARunWithoutAnyChange) {
  Core core;
  ASSERT_TRUE(core.Start(25) == StartResult::Accepted);
  core.store.StepIndex = 40;
  core.store.CrystalCount = 1234;
  const int x1 = core.field.NucleusX[1];
  // A copy of the generator, so its low word can be compared afterwards.
  const Generator before = core.generator;
  EXPECT_EQ(core.Start(7, SlotMode::Cylindrite, 3), StartResult::SlotHoldsRun);
  EXPECT_EQ(core.store.SlotNuclei[1], 25);
  EXPECT_EQ(core.store.SlotMode[1], SlotMode::Spherulite);
  EXPECT_EQ(core.store.StepIndex, 40);
  EXPECT_EQ(core.store.CrystalCount, 1234);
  EXPECT_EQ(core.field.NucleusX[1], x1);
  EXPECT_EQ(core.generator.Low(), before.Low());
}

// A sporadic run has its rate checked instead of the nuclei, and holds its slot with no
// nucleus born yet.
TEST(StartRun, SporadicRunsCheckTheirRateAndHoldTheSlotWithoutNuclei) {
  struct Case {
    double rate;
    int scale;
    StartResult expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Accepted rates run from 0.1 to 100 inclusive; NaN fails the range check; at scale 3 the field
  // scale is refused before the rate.
  for (const Case& c : {Case{0.1, 2, StartResult::Accepted}, Case{100.0, 1, StartResult::Accepted},
                        Case{2.5, 4, StartResult::Accepted}, Case{0.0999, 2, StartResult::BadRate},
                        Case{100.001, 2, StartResult::BadRate}, Case{0.0, 2, StartResult::BadRate},
                        Case{-5.0, 2, StartResult::BadRate}, Case{nan, 2, StartResult::BadRate},
                        Case{nan, 3, StartResult::BadFieldScale}}) {
    SCOPED_TRACE(::testing::Message() << "rate " << c.rate << " scale " << c.scale);
    Core core(c.scale);
    // Negative nuclei and height would be refused if read; acceptance shows they are not.
    RunConditions conditions{SlotMode::Sporadic, -7, -1, c.scale, Plate::Off};  // nuclei and height not read
    conditions.rate = c.rate;
    const Generator before = core.generator;
    ASSERT_EQ(StartRun(core.store, core.field, core.generator, conditions), c.expected);
    // A sporadic start draws nothing, since its nuclei are born during steps.
    EXPECT_EQ(core.generator.Low(), before.Low());  // nothing placed at the start
    EXPECT_EQ(core.store.SlotNuclei[1], 0);
    EXPECT_EQ(core.store.SlotHeight[1], 0);
    if (c.expected != StartResult::Accepted) {
      EXPECT_FALSE(store::HoldsRun(core.store, 1));
      continue;
    }
    EXPECT_EQ(core.store.SlotNucleationRate[1], c.rate);
    EXPECT_EQ(core.store.SlotMode[1], SlotMode::Sporadic);
    EXPECT_DOUBLE_EQ(core.store.SlotShape[1], Pi / 3);
    EXPECT_TRUE(core.field.Born.empty());
    EXPECT_TRUE(store::HoldsRun(core.store, 1));
    // A sporadic slot counts as holding a run, though it has no nuclei yet.
    EXPECT_EQ(core.Start(25), StartResult::SlotHoldsRun);
    // A spherulite run after it has no rate.
    store::ClearSlot(core.store, 1);
    ASSERT_EQ(core.Start(25), StartResult::Accepted);
    // The rate is reset rather than left over from the sporadic run.
    EXPECT_EQ(core.store.SlotNucleationRate[1], 0.0);
  }
}

// At scale 4 the field side is 2000; StartRun clears rows and columns 0..2000, one beyond the
// field.
TEST(StartRun, ClearsTheGridOneBeyondTheField) {
  Core core(4);
  for (auto [x, y] : {std::array{0, 0}, {2000, 2000}, {1999, 0}, {0, 2000}}) {
    core.field.Grid[static_cast<std::size_t>(x) * GridSide + y] = 1;
  }
  // Row 2001 is outside the cleared square, so this cell must survive the start.
  core.field.Grid[static_cast<std::size_t>(2001) * GridSide + 5] = 1;  // outside the cleared square
  ASSERT_TRUE(core.Start(1) == StartResult::Accepted);
  EXPECT_EQ(core.field.Cell(0, 0), 0);
  EXPECT_EQ(core.field.Cell(2000, 2000), 0);
  EXPECT_EQ(core.field.Cell(1999, 0), 0);
  EXPECT_EQ(core.field.Cell(0, 2000), 0);
  EXPECT_EQ(core.field.Cell(2001, 5), 1);
}

}  // namespace
}  // namespace polycryst::sim
