// Sporadic runs against the physics they model: Avrami's n = 3 for discs born at a
// constant rate, and the crystallinity that births at whole steps give on this lattice.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "runs/experiment.hpp"
#include "sim/growth.hpp"
#include "sim/nucleation.hpp"

namespace polycryst::runs {
namespace {

constexpr int Scale = 2;  // the 1000 field

sim::RunConditions Sporadic(double rate) {
  sim::RunConditions run{store::SlotMode::Sporadic, 0, 0, Scale, sim::Plate::Off};
  run.rate = rate;
  return run;
}

// Repeat i from seed i, as the batch tool's repeats; calls keep(store) for each, slot 1
// holding the run.
template <class Keep>
void Repeat(double rate, int repeats, Keep&& keep) {
  Experiment e(1);
  for (int i = 1; i <= repeats; ++i) {
    e.ClearAll();
    e.Seed(static_cast<std::uint32_t>(i));
    ASSERT_EQ(e.RunToEnd(Sporadic(rate)), sim::StartResult::Accepted);
    keep(e.Store());
  }
}

double MeanAvramiN(double rate, int repeats) {
  double sum = 0.0;
  Repeat(rate, repeats, [&](const store::SlotStore& s) {
    EXPECT_GT(s.SlotAvramiN[1], 0.0);
    sum += s.SlotAvramiN[1];
  });
  return sum / repeats;
}

TEST(Sporadic, AvramiNNearThreeAtAHighRate) { EXPECT_NEAR(MeanAvramiN(20.0, 5), 3.0, 0.2); }

TEST(SporadicAtLength, AvramiNNearThreeOverTwentyRepeats) {
  for (const double rate : {1.0, 5.0, 20.0}) {
    const double n = MeanAvramiN(rate, 20);
    std::printf("rate %g: mean n %.4f\n", rate, n);
    EXPECT_NEAR(n, 3.0, 0.2) << "rate " << rate;
  }
}

// a(j): the cells of the model's own disc j steps after its birth, in this field: one
// nucleus born by hand at the start, grown without further births.
std::vector<double> DiscCells(int steps) {
  Experiment e(1);
  e.ChooseFieldScale(Scale);
  EXPECT_EQ(e.Start(Sporadic(1.0)), sim::StartResult::Accepted);
  sim::Field& field = e.MutableField();
  store::SlotStore& s = e.MutableStore();
  field.Born.push_back({500, 500, 0});
  field.Grid[static_cast<std::size_t>(500) * sim::GridSide + 500] = 1;
  s.CrystalCount = 1;
  std::vector<double> cells{1.0};
  for (int j = 1; j < steps; ++j) {
    EXPECT_TRUE(sim::GrowthStep(field, s, 1, sim::Plate::Off));
    cells.push_back(s.CrystalCount);
  }
  return cells;
}

// Births at steps 1, 2, ..., each a Poisson number of mean I' per cell, phantoms in
// crystalline cells included: a cell is amorphous at step t with probability
// exp(-I' sum_k a(t - k)) over the birth steps k <= t.
TEST(SporadicAtLength, MeanCrystallinityFollowsTheLatticeExpectation) {
  constexpr double Rate = 5.0;
  constexpr int Repeats = 40;
  const int steps = sim::StepLimitOf(Scale);
  std::vector<double> meanX(static_cast<std::size_t>(steps) + 1, 0.0);
  int longest = 0;
  Repeat(Rate, Repeats, [&](const store::SlotStore& s) {
    ASSERT_EQ(s.CrystalCount, s.SlotCells[1]);  // full before the step limit
    longest = std::max(longest, s.SlotSteps[1]);
    for (int t = 1; t <= steps; ++t) meanX[static_cast<std::size_t>(t)] += t <= s.SlotSteps[1] ? s.SlotX[1][t] : 1.0;
  });
  const std::vector<double> a = DiscCells(longest);
  double largest = 0.0;
  for (int t = 1; t <= longest; ++t) {
    double covered = 0.0;
    for (int k = 1; k <= t; ++k) covered += a[static_cast<std::size_t>(t - k)];
    const double expected = 1.0 - std::exp(-Rate / sim::RateCells * covered);
    const double mean = meanX[static_cast<std::size_t>(t)] / Repeats;
    largest = std::max(largest, std::abs(mean - expected));
    EXPECT_NEAR(mean, expected, 0.01) << "t = " << t;
  }
  std::printf("rate %g: largest deviation of the mean X(t) %.4f over %d steps\n", Rate, largest, longest);
}

}  // namespace
}  // namespace polycryst::runs
