#include "analysis/summary.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "runs/avrami.hpp"

namespace polycryst::analysis {
namespace {

struct Slot {
  int nuclei, mode, height, cells, maxSteps, steps, peak;
  double xAtPeak, n, logK, shape;
};

std::unique_ptr<store::SlotStore> StoreWith(const Slot& v) {
  auto s = std::make_unique<store::SlotStore>();
  const int k = 4;
  s->SlotNuclei[k] = v.nuclei;
  s->SlotMode[k] = static_cast<store::SlotMode>(v.mode);
  s->SlotHeight[k] = v.height;
  s->SlotCells[k] = v.cells;
  s->SlotMaxSteps[k] = v.maxSteps;
  s->SlotSteps[k] = v.steps;
  s->SlotPeakStep[k] = v.peak;
  s->SlotX[k][v.peak] = v.xAtPeak;
  s->SlotAvramiN[k] = v.n;
  s->SlotLogK[k] = v.logK;
  s->SlotShape[k] = v.shape;
  return s;
}

TEST(SummaryRowText, EveryColumn) {
  struct Case {
    const char* what;
    Slot slot;
    SummaryRow expected;
  };
  const double pi = 3.141592653589793;
  const Case cases[] = {
      {"spherulites, field full before the limit",
       {25, 1, 0, 1000000, 1000, 134, 57, 0.3937, 1.9871, -4.1049, pi},
       {"4", " 1000k", "Spher.", " 25", "", " 2.5E-5", " 134", " 57", " .3937", " 1.9871", "- 4.1049", " 2.5E-5"}},
      {"cylindrites at the step limit, no peak",
       {50, 2, 10, 4000000, 2000, 2000, 0, 0.0, 0.9996, -3.6009, 20.0},
       {"4", " 4000k", "Cylind.", " 50", "10", " 1.25E-5", ">2000", " ", " ", " .9996", "- 3.6009", " 1.253E-5"}},
      {"a run not halted yet: no fit",
       {7, 1, 0, 250000, 500, 0, 0, 0.0, -9999.0, -9999.0, pi},
       {"4", " 250k", "Spher.", " 7", "", " 2.8E-5", " ", " ", " ", "", "", ""}},
      {"a fit with a negative slope is not shown",
       {7, 1, 0, 250000, 500, 200, 0, 0.0, -0.5, 1.0, pi},
       {"4", " 250k", "Spher.", " 7", "", " 2.8E-5", " 200", " ", " ", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SummaryRowText(*StoreWith(c.slot), 4), c.expected);
  }
}

// A sporadic run shows the nuclei born so far, and its rate per cell as ND, which
// ND(exp) estimates (its shape is pi / 3); it holds its slot before its first birth.
TEST(SummaryRowText, SporadicRunsShowTheirRateAsTheDensity) {
  const double pi = 3.141592653589793;
  auto s = StoreWith({85, 3, 0, 1000000, 1000, 204, 85, 0.4924, 3.1819, -6.3244, pi / 3});
  s->SlotNucleationRate[4] = 1.0;
  EXPECT_EQ(SummaryRowText(*s, 4), (SummaryRow{"4", " 1000k", "Spor.", " 85", "", " 1E-6", " 204", " 85", " .4924",
                                               " 3.1819", "- 6.3244", " 4.525E-7"}));
  s->SlotNuclei[4] = 0;
  EXPECT_EQ(SummaryRowText(*s, 4)[2], "Spor.");
  s->SlotNucleationRate[4] = 0.0;
  EXPECT_EQ(SummaryRowText(*s, 4)[2], "");  // no nuclei and no rate: an empty slot
}

// The same rows as numbers: what the row leaves blank is absent, and so are t* and X*
// of a run without a rate maximum.
TEST(SummaryFigures, TheRowsFiguresAsNumbers) {
  const double pi = 3.141592653589793;
  const SlotFigures full =
      SummaryFigures(*StoreWith({25, 1, 0, 1000000, 1000, 134, 57, 0.3937, 1.9871, -4.1049, pi}), 4);
  EXPECT_EQ(full.tend, 134.0);
  EXPECT_FALSE(full.atStepLimit);
  EXPECT_EQ(full.tStar, 57.0);
  EXPECT_EQ(full.xStar, 0.3937);
  EXPECT_EQ(full.n, 1.9871);
  EXPECT_EQ(full.logK, -4.1049);
  EXPECT_DOUBLE_EQ(*full.ndExp, std::pow(10.0, -4.1049) / pi);

  const SlotFigures limit =
      SummaryFigures(*StoreWith({50, 2, 10, 4000000, 2000, 2000, 0, 0.0, 0.9996, -3.6009, 20.0}), 4);
  EXPECT_EQ(limit.tend, 2000.0);
  EXPECT_TRUE(limit.atStepLimit);
  EXPECT_FALSE(limit.tStar || limit.xStar);
  EXPECT_EQ(limit.n, 0.9996);

  const SlotFigures unfitted = SummaryFigures(*StoreWith({7, 1, 0, 250000, 500, 200, 0, 0.0, -0.5, 1.0, pi}), 4);
  EXPECT_FALSE(unfitted.n || unfitted.logK || unfitted.ndExp);
}

// t½ lies between the steps around X = 0.5, linear in X, at a step where X is 0.5; it
// reads only the steps recorded.
TEST(SummaryFigures, HalfTimeBetweenTheStepsAroundOneHalf) {
  struct Case {
    std::vector<double> x;  // steps 0, 1, ..., each 10 time units on
    int steps;
    std::optional<double> tHalf;
  };
  const Case cases[] = {
      {{0, 0.2, 0.4, 0.6, 0.9}, 4, 25.0},
      {{0, 0.1, 0.45, 0.7, 0.8}, 4, 22.0},
      {{0, 0.3, 0.5, 0.7}, 3, 20.0},
      {{0, 0.2, 0.4}, 2, std::nullopt},
      {{0, 0.2, 0.4, 0.6}, 2, std::nullopt},  // step 3 was not recorded
      {{0, 0.9}, 1, 0.0 + 10 * 0.5 / 0.9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x.size() << " steps, X up to " << c.x.back());
    auto s = std::make_unique<store::SlotStore>();
    s->SlotNuclei[2] = 5;
    s->SlotSteps[2] = c.steps;
    for (std::size_t i = 0; i < c.x.size(); ++i) {
      s->SlotX[2][i] = c.x[i];
      s->SlotTime[2][i] = 10.0 * static_cast<double>(i);
    }
    const std::optional<double> tHalf = SummaryFigures(*s, 2).tHalf;
    ASSERT_EQ(tHalf.has_value(), c.tHalf.has_value());
    if (c.tHalf) {
      EXPECT_DOUBLE_EQ(*tHalf, *c.tHalf);
    }
  }
}

// Runs that follow X = 1 - exp(-K t^n) exactly with the theory's n of their mode: the
// refit with n held gives their K; a run whose fit gave no n > 0 has none.
TEST(SummaryFigures, LogKAtTheTheorysN) {
  struct Case {
    store::SlotMode mode;
    double n, logK;
  };
  for (const Case c : {Case{store::SlotMode::Spherulite, 2.0, -4.0}, Case{store::SlotMode::Cylindrite, 1.0, -2.3}}) {
    auto s = std::make_unique<store::SlotStore>();
    s->FitUpperLimit = 0.99;
    s->SlotNuclei[1] = 25;
    s->SlotMode[1] = c.mode;
    s->SlotSteps[1] = 400;
    for (int i = 1; i <= 400; ++i) {
      s->SlotTime[1][i] = i;
      // Off the line by a little that the free fit takes into its n.
      s->SlotX[1][i] = 1 - std::exp(-std::pow(10.0, c.logK) * std::pow(i, c.n) * (1 + 0.05 * std::sin(i)));
    }
    runs::FitAvramiSlot(*s, 1);
    const SlotFigures f = SummaryFigures(*s, 1);
    ASSERT_TRUE(f.logKFixedN);
    EXPECT_EQ(f.logKFixedN, runs::AvramiLogKWithN(*s, 1, c.n));
    EXPECT_NEAR(*f.logKFixedN, c.logK, 0.01);
    EXPECT_NE(f.logKFixedN, f.logK);
    s->SlotAvramiN[1] = -0.5;
    EXPECT_FALSE(SummaryFigures(*s, 1).logKFixedN);
  }
}

TEST(SummaryRowText, EmptySlotShowsOnlyItsNumber) {
  auto s = std::make_unique<store::SlotStore>();
  s->SlotAvramiN[6] = 2.0;
  const SummaryRow row = SummaryRowText(*s, 6);
  EXPECT_EQ(row[0], "6");
  for (int c = 1; c < SummaryColumns; ++c) EXPECT_EQ(row[c], "");
}

}  // namespace
}  // namespace polycryst::analysis
