#include "sim/nucleation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "sim/growth.hpp"
#include "support/core_fixture.hpp"

namespace polycryst::sim {
namespace {

using testing::Core;

TEST(ExpOfMinus, AgreesWithTheLibraryAcrossTheMeansOfARun) {
  for (const double x : {0.0, 1e-3, 0.025, 0.5, 0.51, 1.0, 7.3, 25.0, 100.0, 400.0}) {
    SCOPED_TRACE(x);
    EXPECT_NEAR(ExpOfMinus(x) / std::exp(-x), 1.0, 1e-12);
  }
}

// Mean and variance of many counts: both are the mean for a Poisson number.
TEST(PoissonCount, HasThePoissonMeanAndVariance) {
  for (const double mean : {0.025, 1.0, 25.0, 400.0}) {
    SCOPED_TRACE(mean);
    Generator generator;
    generator.Seed(3);
    constexpr int Draws = 20000;
    double sum = 0.0, squares = 0.0;
    for (int i = 0; i < Draws; ++i) {
      const double k = PoissonCount(generator, mean);
      sum += k;
      squares += k * k;
    }
    const double m = sum / Draws;
    const double variance = squares / Draws - m * m;
    EXPECT_NEAR(m, mean, 4.0 * std::sqrt(mean / Draws));
    EXPECT_NEAR(variance / mean, 1.0, 4.0 * std::sqrt((1.0 + 2.0 * mean) / (Draws * mean)));  // 4 sd
  }
}

// One draw a count, and the same counts from the same seed in every build: these are
// the counts of the native build.
TEST(PoissonCount, TakesOneDrawAndGivesTheSameCountsEverywhere) {
  Generator generator, shadow;
  generator.Seed(1);
  shadow.Seed(1);
  std::vector<int> counts;
  for (const double mean : {25.0, 25.0, 25.0, 25.0, 400.0, 400.0, 0.025, 1.0}) {
    counts.push_back(PoissonCount(generator, mean));
    shadow.Draw();
    EXPECT_EQ(generator.Low(), shadow.Low());
  }
  EXPECT_EQ(counts, (std::vector<int>{27, 22, 31, 22, 372, 372, 0, 1}));
  EXPECT_EQ(PoissonCount(generator, 0.0), 0);
}

// Births: the positions are drawn whatever the field holds, and those on crystalline
// cells dropped; the others take their cells at once, and no front moves in their step.
TEST(Births, DropThePositionsOnCrystallineCells) {
  Core empty(1), half(1);
  ASSERT_EQ(empty.StartSporadic(100.0), StartResult::Accepted);
  ASSERT_EQ(half.StartSporadic(100.0), StartResult::Accepted);
  for (int x = 0; x < 250; ++x) {
    for (int y = 0; y < 500; ++y) half.field.Grid[static_cast<std::size_t>(x) * GridSide + y] = 1;
  }
  half.store.CrystalCount = 250 * 500;
  for (Core* core : {&empty, &half}) ASSERT_TRUE(GrowthStep(core->field, core->store, 1, Plate::Off, &core->generator));

  EXPECT_EQ(empty.generator.Low(), half.generator.Low());
  ASSERT_GT(empty.field.Born.size(), 10u);
  std::vector<std::array<int, 3>> rightHalf, born;
  for (const BornNucleus& b : empty.field.Born) {
    if (b.x >= 250) rightHalf.push_back({b.x, b.y, b.step});
  }
  for (const BornNucleus& b : half.field.Born) born.push_back({b.x, b.y, b.step});
  EXPECT_EQ(born, rightHalf);
  for (Core* core : {&empty, &half}) {
    for (const BornNucleus& b : core->field.Born) {
      EXPECT_EQ(b.step, 1);
      EXPECT_EQ(core->field.Cell(b.x, b.y), 1);
    }
    EXPECT_EQ(core->store.SlotNuclei[1], static_cast<int>(core->field.Born.size()));
    EXPECT_EQ(core->field.CountCrystallised(), core->store.CrystalCount);
  }
  // Radius 0 in the birth step: each nucleus its one cell.
  EXPECT_EQ(empty.store.CrystalCount, static_cast<int>(empty.field.Born.size()));
  EXPECT_EQ(half.store.CrystalCount, 250 * 500 + static_cast<int>(half.field.Born.size()));
}

// A nucleus born at step k has, j steps later, the disc of a nucleus placed at the start
// after j steps: its radius is (t - k) time units. Anywhere, the field's edges included.
TEST(Births, GrowLikeANucleusPlacedAtTheStart) {
  const std::array<int, 6> expected{5, 17, 37, 61, 89, 133};  // a spherulite's cells after steps 1..6
  constexpr int BirthStep = 4;
  for (int scale : {1, 2, 4}) {
    const int last = 500 * scale - 1;
    for (auto at : {std::array{0, 0}, std::array{last, last}, std::array{123, 321}}) {
      SCOPED_TRACE(::testing::Message() << "scale " << scale << " at " << at[0] << "," << at[1]);
      Core sporadic(scale), placed(scale);
      ASSERT_EQ(sporadic.StartSporadic(1.0), StartResult::Accepted);
      placed.StartWithNuclei({at});
      // Steps without a generator bear nothing: the one nucleus is placed by hand.
      for (int t = 1; t < BirthStep; ++t) ASSERT_TRUE(GrowthStep(sporadic.field, sporadic.store, 1, Plate::Off));
      sporadic.field.Born.push_back({at[0], at[1], BirthStep - 1});
      sporadic.field.Grid[static_cast<std::size_t>(at[0]) * GridSide + at[1]] = 1;
      sporadic.store.CrystalCount = 1;
      for (int j = 1; j <= 6; ++j) {
        ASSERT_TRUE(GrowthStep(sporadic.field, sporadic.store, 1, Plate::Off));
        ASSERT_TRUE(GrowthStep(placed.field, placed.store, 1, Plate::Off));
        EXPECT_EQ(sporadic.store.CrystalCount, expected[j - 1]);
        EXPECT_TRUE(sporadic.field.Grid == placed.field.Grid) << "step " << j;
      }
    }
  }
}

}  // namespace
}  // namespace polycryst::sim
