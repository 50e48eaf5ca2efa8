#include "runs/experiment.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "runs/avrami.hpp"

// The contract of a run's life as every front end relies on it, driven without a window.
namespace polycryst::runs {
namespace {

using sim::RunConditions;
using sim::StartResult;
using store::SlotMode;
using store::StatusWord;

RunConditions Spherulites(int nuclei) { return {SlotMode::Spherulite, nuclei, 0, 1, sim::Plate::Off}; }
RunConditions Cylindrites(int nuclei, int height) { return {SlotMode::Cylindrite, nuclei, height, 1, sim::Plate::Off}; }

// A small experiment on one thread: the 500 field, runs of a few hundred steps.
struct SmallExperiment {
  Experiment e{1};
  SmallExperiment() { e.ChooseFieldScale(1); }
  const store::SlotStore& s() const { return e.Store(); }
  int StepTo(int steps) {
    int done = 0;
    while (done < steps && e.Step() && !e.AtEnd()) ++done;
    return done;
  }
};

TEST(Experiment, StartChecksTheConditionsAndTheSlot) {
  struct Case {
    RunConditions conditions;
    StartResult result;
  };
  const RunConditions badScale{SlotMode::Spherulite, 25, 0, 3, sim::Plate::Off};
  for (const Case& c : {Case{Spherulites(25), StartResult::Accepted}, Case{Spherulites(0), StartResult::BadNuclei},
                        Case{Spherulites(2501), StartResult::BadNuclei},
                        Case{Cylindrites(25, 0), StartResult::BadHeight},
                        Case{Cylindrites(25, 181), StartResult::BadHeight},
                        Case{badScale, StartResult::BadFieldScale}}) {
    SCOPED_TRACE(c.conditions.nuclei);
    SmallExperiment x;
    EXPECT_EQ(x.e.Start(c.conditions), c.result);
    const bool accepted = c.result == StartResult::Accepted;
    EXPECT_EQ(x.s().SlotNuclei[1], accepted ? c.conditions.nuclei : 0);
    EXPECT_EQ(x.s().StatusText, accepted ? StatusWord::Started : StatusWord::Ready);
  }
  SmallExperiment x;
  ASSERT_EQ(x.e.RunToEnd(Spherulites(25)), StartResult::Accepted);
  x.e.SelectSlot(1);  // back to the slot that holds the run
  EXPECT_EQ(x.e.Start(Spherulites(30)), StartResult::SlotHoldsRun);
  EXPECT_EQ(x.s().SlotNuclei[1], 25);
}

// A halt draws and smooths the run so far; resuming goes on as if nothing happened.
TEST(Experiment, HaltAndResumeChangeNothingOfTheRun) {
  SmallExperiment straight;
  straight.e.RunToEnd(Spherulites(40));

  SmallExperiment halted;
  ASSERT_EQ(halted.e.Start(Spherulites(40)), StartResult::Accepted);
  halted.StepTo(60);
  halted.e.Halt();
  EXPECT_EQ(halted.s().StatusText, StatusWord::Halted);
  EXPECT_EQ(halted.s().SlotSteps[1], 60);
  EXPECT_EQ(halted.s().SlotShown[1], 1);
  EXPECT_GT(halted.s().SlotAvramiN[1], 0);  // the fit of the 60 steps, for the plots
  halted.e.Resume();
  EXPECT_EQ(halted.s().StatusText, StatusWord::Resumed);
  while (halted.e.Step() && !halted.e.AtEnd()) {
  }
  EXPECT_EQ(halted.e.Finish(), 2);

  EXPECT_EQ(halted.s().SlotSteps[1], straight.s().SlotSteps[1]);
  EXPECT_EQ(halted.s().SlotX[1], straight.s().SlotX[1]);
  EXPECT_EQ(halted.s().SlotRateSmooth[1], straight.s().SlotRateSmooth[1]);
  EXPECT_EQ(halted.s().SlotPeakStep[1], straight.s().SlotPeakStep[1]);
  EXPECT_EQ(halted.s().SlotAvramiN[1], straight.s().SlotAvramiN[1]);
}

TEST(Experiment, FinishNamesTheNextFreeSlotWithoutSelectingIt) {
  SmallExperiment x;
  for (int k = 1; k <= store::SlotCount; ++k) {
    ASSERT_EQ(x.e.Start(Spherulites(200)), StartResult::Accepted);
    while (x.e.Step() && !x.e.AtEnd()) {
    }
    const int next = x.e.Finish();
    EXPECT_EQ(next, k < store::SlotCount ? k + 1 : 0);
    EXPECT_EQ(x.s().CurrentSlot, k);  // the front end selects it
    EXPECT_EQ(x.s().LastSlot, k);
    EXPECT_EQ(x.s().StatusText, StatusWord::Finished);
    if (next != 0) x.e.SelectSlot(next);
  }
  x.e.ClearOne(3);
  x.e.SelectSlot(8);
  EXPECT_EQ(x.e.Start(Spherulites(5)), StartResult::SlotHoldsRun);
  x.e.SelectSlot(3);
  ASSERT_EQ(x.e.Start(Spherulites(5)), StartResult::Accepted);
  // Halted before its first step and quit: the slot is free again, and named.
  x.e.Halt();
  EXPECT_EQ(x.e.Finish(), 3);
  EXPECT_EQ(x.s().SlotNuclei[3], 0);
}

TEST(Experiment, ClearOneEmptiesOnlyItsSlotAndClearAllEverySlot) {
  SmallExperiment x;
  for (int k = 1; k <= 3; ++k) x.e.RunToEnd(Spherulites(100 * k));
  const store::SlotStore before = x.s();
  x.e.ClearOne(2);
  EXPECT_EQ(x.s().SlotNuclei[2], 0);
  EXPECT_EQ(x.s().SlotSteps[2], 0);
  EXPECT_EQ(x.s().SlotShown[2], 0);
  EXPECT_EQ(x.s().SlotAvramiN[2], 0.0);
  for (int k : {1, 3}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(x.s().SlotNuclei[k], before.SlotNuclei[k]);
    EXPECT_EQ(x.s().SlotX[k], before.SlotX[k]);
    EXPECT_EQ(x.s().SlotAvramiN[k], before.SlotAvramiN[k]);
    EXPECT_EQ(x.s().SlotShown[k], 1);
  }
  x.e.ClearOne(0);  // no slot: nothing happens
  x.e.ClearOne(9);
  EXPECT_EQ(x.s().SlotNuclei[1], before.SlotNuclei[1]);

  x.e.SelectSlot(4);
  x.e.ClearAll();
  for (int k = 1; k <= store::SlotCount; ++k) {
    EXPECT_EQ(x.s().SlotNuclei[k], 0);
    EXPECT_EQ(x.s().SlotSteps[k], 0);
    EXPECT_EQ(x.s().SlotShown[k], 0);
  }
  EXPECT_EQ(x.s().CurrentSlot, 1);
  EXPECT_EQ(x.s().StatusText, StatusWord::Ready);
}

// A cylindrite plate of height 1 fills nothing like the field in 500 steps: the run
// stops at the step limit and a further step does nothing.
TEST(Experiment, ARunStopsAtTheStepLimit) {
  SmallExperiment x;
  ASSERT_EQ(x.e.Start(Cylindrites(1, 1)), StartResult::Accepted);
  int steps = 0;
  while (x.e.Step()) {
    ++steps;
    if (x.e.AtEnd()) break;
  }
  EXPECT_EQ(steps, sim::StepLimitOf(1));
  EXPECT_EQ(x.s().StepIndex, sim::StepLimitOf(1));
  EXPECT_FALSE(x.e.Step());
  EXPECT_EQ(x.s().StepIndex, sim::StepLimitOf(1));
  x.e.Finish();
  EXPECT_EQ(x.s().SlotSteps[1], sim::StepLimitOf(1));
}

// The fit is part of the record: the plots and the table only read it.
TEST(Experiment, EveryStoredRunHoldsTheFitOfTheLimitInForce) {
  SmallExperiment x;
  x.e.RunToEnd(Spherulites(50));
  x.e.RunToEnd(Cylindrites(50, 20));
  const auto fitted = [&](int k) {
    auto copy = std::make_unique<store::SlotStore>(x.s());
    FitAvramiSlot(*copy, k);
    return std::pair{copy->SlotAvramiN[k], copy->SlotLogK[k]};
  };
  for (double limit : {0.99, 0.9, 0.99999}) {
    SCOPED_TRACE(limit);
    x.e.SetFitUpperLimit(limit);
    for (int k : {1, 2}) {
      EXPECT_GT(x.s().SlotAvramiN[k], 0);
      EXPECT_EQ((std::pair{x.s().SlotAvramiN[k], x.s().SlotLogK[k]}), fitted(k));
    }
  }
  const double atTheLast = x.s().SlotAvramiN[1];
  x.e.SetFitUpperLimit(0.9);
  EXPECT_NE(x.s().SlotAvramiN[1], atTheLast);  // the limit does change the fit
  // A run just started has recorded nothing to fit.
  ASSERT_EQ(x.e.Start(Spherulites(10)), StartResult::Accepted);
  EXPECT_FALSE(x.s().SlotAvramiN[3] > 0);
}

// The lower limit too: both set at once refit every stored run, the upper one alone
// keeps the lower one, and a start-up returns to 0.
TEST(Experiment, TheFitsLowerLimitRefitsEveryStoredRun) {
  SmallExperiment x;
  x.e.RunToEnd(Spherulites(50));
  x.e.RunToEnd(Cylindrites(50, 20));
  const double fromZero = x.s().SlotAvramiN[1];
  x.e.SetFitLimits(0.3, 0.95);
  EXPECT_EQ(x.s().FitLowerLimit, 0.3);
  EXPECT_EQ(x.s().FitUpperLimit, 0.95);
  for (int k : {1, 2}) {
    auto copy = std::make_unique<store::SlotStore>(x.s());
    FitAvramiSlot(*copy, k);
    EXPECT_EQ(x.s().SlotAvramiN[k], copy->SlotAvramiN[k]);
    EXPECT_EQ(x.s().SlotLogK[k], copy->SlotLogK[k]);
  }
  const auto range = AvramiFitRange(x.s(), 1);
  ASSERT_TRUE(range);
  EXPECT_GE(x.s().SlotX[1][range->first], 0.3);
  EXPECT_LT(x.s().SlotX[1][range->first - 1], 0.3);
  x.e.SetFitUpperLimit(0.99);
  EXPECT_EQ(x.s().FitLowerLimit, 0.3);
  EXPECT_NE(x.s().SlotAvramiN[1], fromZero);  // the lower limit does change the fit
  x.e.SetFitLimits(0.0, 0.99);
  EXPECT_EQ(x.s().SlotAvramiN[1], fromZero);
  x.e.SetFitLimits(0.3, 0.99);
  x.e.StartUp();
  EXPECT_EQ(x.s().FitLowerLimit, 0.0);
}

}  // namespace
}  // namespace polycryst::runs
