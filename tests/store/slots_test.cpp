#include "store/slots.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace polycryst::store {
namespace {

// A run copied from slot 3 of one store into slot 6 of another is the same run there;
// the other slots of the target are left alone.
TEST(CopySlot, EveryRecordOfTheSlot) {
  auto from = std::make_unique<SlotStore>();
  auto to = std::make_unique<SlotStore>();
  from->SlotNuclei[3] = 25;
  from->SlotMode[3] = SlotMode::Cylindrite;
  from->SlotHeight[3] = 10;
  from->SlotCells[3] = 250000;
  from->SlotMaxSteps[3] = 500;
  from->SlotShape[3] = 20.0;
  from->SlotSteps[3] = 321;
  from->SlotPeakStep[3] = 70;
  from->SlotPeakRate[3] = 0.01;
  from->SlotShown[3] = 1;
  from->SlotAvramiN[3] = 2.0;
  from->SlotLogK[3] = -4.0;
  from->SlotNucleationRate[3] = 2.5;
  double v = 0.0;
  for (Series* series : {&from->SlotX, &from->SlotRate, &from->SlotTime, &from->SlotRateSmooth}) {
    for (double& x : (*series)[3]) x = v += 0.25;
  }
  to->SlotNuclei[5] = 7;

  CopySlot(*from, 3, *to, 6);

  EXPECT_EQ(to->SlotNuclei[6], 25);
  EXPECT_EQ(to->SlotMode[6], SlotMode::Cylindrite);
  EXPECT_EQ(to->SlotHeight[6], 10);
  EXPECT_EQ(to->SlotCells[6], 250000);
  EXPECT_EQ(to->SlotMaxSteps[6], 500);
  EXPECT_EQ(to->SlotShape[6], 20.0);
  EXPECT_EQ(to->SlotSteps[6], 321);
  EXPECT_EQ(to->SlotPeakStep[6], 70);
  EXPECT_EQ(to->SlotPeakRate[6], 0.01);
  EXPECT_EQ(to->SlotShown[6], 1);
  EXPECT_EQ(to->SlotAvramiN[6], 2.0);
  EXPECT_EQ(to->SlotLogK[6], -4.0);
  EXPECT_EQ(to->SlotNucleationRate[6], 2.5);
  EXPECT_EQ(to->SlotX[6], from->SlotX[3]);
  EXPECT_EQ(to->SlotRate[6], from->SlotRate[3]);
  EXPECT_EQ(to->SlotTime[6], from->SlotTime[3]);
  EXPECT_EQ(to->SlotRateSmooth[6], from->SlotRateSmooth[3]);
  EXPECT_EQ(to->SlotNuclei[5], 7);
  EXPECT_EQ(to->SlotNuclei[3], 0);
}

TEST(ClearSlot, EmptiesTheRunButKeepsTheNextRunsConditions) {
  auto s = std::make_unique<SlotStore>();
  const int k = 3;
  s->SlotNuclei[k] = 25;
  s->SlotMode[k] = SlotMode::Cylindrite;
  s->SlotHeight[k] = 10;
  s->SlotCells[k] = 250000;
  s->SlotMaxSteps[k] = 500;  // smaller than the 2000 steps an earlier run left
  s->SlotShape[k] = 20.0;
  s->SlotSteps[k] = 2000;
  s->SlotPeakStep[k] = 70;
  s->SlotPeakRate[k] = 0.01;
  s->SlotShown[k] = 1;
  s->SlotAvramiN[k] = 2.0;
  s->SlotLogK[k] = -4.0;
  s->SlotNucleationRate[k] = 5.0;
  // The neighbours hold runs too, so that clearing them as well would show.
  for (Series* series : {&s->SlotX, &s->SlotRate, &s->SlotTime, &s->SlotRateSmooth}) {
    for (int j : {k - 1, k, k + 1}) (*series)[j].fill(0.5);
  }
  for (int j : {k - 1, k + 1}) {
    s->SlotNuclei[j] = 7;
    s->SlotSteps[j] = 300;
    s->SlotMaxSteps[j] = 500;
    s->SlotAvramiN[j] = 1.5;
  }

  ClearSlot(*s, k);

  EXPECT_EQ(s->SlotNuclei[k], 0);
  EXPECT_EQ(s->SlotHeight[k], 0);
  EXPECT_EQ(s->SlotSteps[k], 0);
  EXPECT_EQ(s->SlotPeakStep[k], 0);
  EXPECT_EQ(s->SlotAvramiN[k], 0.0);
  EXPECT_EQ(s->SlotLogK[k], 0.0);
  EXPECT_EQ(s->SlotNucleationRate[k], 0.0);  // it marks a run: the slot is empty again
  EXPECT_FALSE(HoldsRun(*s, k));
  EXPECT_EQ(s->SlotMode[k], SlotMode::Cylindrite);
  EXPECT_EQ(s->SlotCells[k], 250000);
  EXPECT_EQ(s->SlotMaxSteps[k], 500);
  EXPECT_EQ(s->SlotShape[k], 20.0);
  EXPECT_EQ(s->SlotPeakRate[k], 0.01);
  EXPECT_EQ(s->SlotShown[k], 1);
  for (Series* series : {&s->SlotX, &s->SlotRate, &s->SlotTime, &s->SlotRateSmooth}) {
    EXPECT_EQ((*series)[k][0], 0.5);    // step 0 is never touched
    EXPECT_EQ((*series)[k][1], 0.0);
    EXPECT_EQ((*series)[k][500], 0.0);
    EXPECT_EQ((*series)[k][501], 0.5);  // beyond the step limit: left over, never read
    for (int j : {k - 1, k + 1}) EXPECT_EQ((*series)[j][1], 0.5);  // the neighbours are untouched
  }
  for (int j : {k - 1, k + 1}) {
    EXPECT_EQ(s->SlotNuclei[j], 7);
    EXPECT_EQ(s->SlotSteps[j], 300);
    EXPECT_EQ(s->SlotAvramiN[j], 1.5);
  }
}

TEST(ClearSlot, IgnoresNumbersThatAreNoSlot) {
  auto s = std::make_unique<SlotStore>();
  s->SlotNuclei.fill(5);
  for (int k : {0, 9, -1, 1000}) ClearSlot(*s, k);
  for (int k = 0; k < SlotEntries; ++k) EXPECT_EQ(s->SlotNuclei[k], 5);
}

TEST(FirstFreeSlot, LooksAtRecordedSteps) {
  auto s = std::make_unique<SlotStore>();
  EXPECT_EQ(FirstFreeSlot(*s), 1);
  s->SlotSteps[1] = 10;
  s->SlotSteps[2] = 5;
  s->SlotNuclei[3] = 25;  // nuclei without steps (halted before the first step, then quit) count as free
  EXPECT_EQ(FirstFreeSlot(*s), 3);
  for (int k = 1; k <= SlotCount; ++k) s->SlotSteps[k] = 1;
  EXPECT_EQ(FirstFreeSlot(*s), 0);
}

}  // namespace
}  // namespace polycryst::store
