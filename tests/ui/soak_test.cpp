// Filling all eight slots and clearing them again, over and over: the window and the
// batch tool must come back to their start-up store and must not grow.

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <memory>
#include <string>

#include "batch/batch.hpp"
#include "support/window_fixture.hpp"

namespace polycryst::ui {
namespace {

using testing::Window;
using namespace testing::named;

constexpr long GrowthMarginKb = 2048;

// The heaviest runs, N = 2500 at 2000 x 2000; under the address sanitizer, which makes
// them many times slower, in the smallest field.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::string_view FieldRadio = Field500;
constexpr int FieldScale = 1;

// From the sanitizer's runtime (its header does not come with g++).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();

// The live heap in kB. Under the address sanitizer freed blocks wait in quarantine and
// stay resident, so the resident set would grow with every batch freed.
long MemoryKb() { return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024); }
#else
constexpr std::string_view FieldRadio = Field2000;
constexpr int FieldScale = 4;

// The resident set of this process in kB, or -1 when /proc cannot tell.
long MemoryKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}
#endif

constexpr int Cycles = 5;

// What "Clear all" returns to the start-up state. The conditions the next run
// overwrites anyway (mode, cells, step limit, shape, peak rate) are left as they were.
void ExpectClearedLike(const store::SlotStore& s, const store::SlotStore& startUp) {
  EXPECT_EQ(s.SlotNuclei, startUp.SlotNuclei);
  EXPECT_EQ(s.SlotHeight, startUp.SlotHeight);
  EXPECT_EQ(s.SlotSteps, startUp.SlotSteps);
  EXPECT_EQ(s.SlotPeakStep, startUp.SlotPeakStep);
  EXPECT_EQ(s.SlotShown, startUp.SlotShown);
  EXPECT_EQ(s.SlotAvramiN, startUp.SlotAvramiN);
  EXPECT_EQ(s.SlotLogK, startUp.SlotLogK);
  EXPECT_TRUE(s.SlotX == startUp.SlotX);
  EXPECT_TRUE(s.SlotRate == startUp.SlotRate);
  EXPECT_TRUE(s.SlotTime == startUp.SlotTime);
  EXPECT_TRUE(s.SlotRateSmooth == startUp.SlotRateSmooth);
  EXPECT_EQ(s.CurrentSlot, startUp.CurrentSlot);
  EXPECT_EQ(s.StepIndex, startUp.StepIndex);
  EXPECT_EQ(s.CrystalCount, startUp.CrystalCount);
  EXPECT_EQ(s.StatusText, startUp.StatusText);
  EXPECT_EQ(s.FitUpperLimit, startUp.FitUpperLimit);
}

TEST(Soak, WindowFillsAndClearsAllSlots) {
  Window w;
  w.Click(FieldRadio);
  w.Type(NucleiEntry, "2500");
  const store::SlotStore startUp = w.store();
  long firstKb = -1;
  for (int cycle = 1; cycle <= Cycles; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    for (int k = 1; k <= store::SlotCount; ++k) {
      ASSERT_EQ(w.store().CurrentSlot, k);
      w.Click(Start);
      ASSERT_TRUE(w[StepTimer].enabled);
      w.TickUntilStopped();
      ASSERT_GT(w.store().SlotSteps[k], 0);
    }
    w.controls.SetPageIndex(w[Pages], 1);
    EXPECT_EQ(w.host.PaintPending(w.controls), 3);
    w.controls.SetPageIndex(w[Pages], 0);
    w.Click(ClearAll);
    EXPECT_TRUE(w.host.messages.empty());
    w.host.paintOrder.clear();
    ExpectClearedLike(w.store(), startUp);
    for (int k = 1; k <= store::SlotCount; ++k) {
      EXPECT_TRUE(w[SlotRadio(k)].enabled) << k;
      EXPECT_FALSE(w[SlotCheck(k)].checked) << k;
    }

    const long kb = MemoryKb();
    ASSERT_GT(kb, 0);
    if (cycle == 1) firstKb = kb;
    EXPECT_LE(kb, firstKb + GrowthMarginKb) << "memory " << kb << " kB, first cycle " << firstKb << " kB";
  }
}

// The first cycle's resident size is taken before the pages of the freed batch count
// (about 5 MB, then a steady 25 MB from the second cycle on), so the later cycles are
// held to the second.
TEST(Soak, BatchToolRunsEightSlotsAgainAndAgain) {
  batch::BatchOptions options;
  options.runs.assign(store::SlotCount,
                      batch::RunSpec{store::SlotMode::Spherulite, 2500, 0, FieldScale, sim::Plate::Off});
  long secondKb = -1;
  std::unique_ptr<store::SlotStore> first;
  for (int cycle = 1; cycle <= Cycles; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    auto b = std::make_unique<batch::Batch>();
    std::string error;
    ASSERT_TRUE(b->Run(options, error)) << error;
    for (int k = 1; k <= store::SlotCount; ++k) EXPECT_GT(b->Store().SlotSteps[k], 0) << k;
    if (cycle == 1) {
      first = std::make_unique<store::SlotStore>(b->Store());
    } else {
      // Every batch starts from the same seed: the same runs every time.
      EXPECT_TRUE(b->Store().SlotX == first->SlotX);
      EXPECT_EQ(b->Store().SlotSteps, first->SlotSteps);
    }
    b.reset();
    const long kb = MemoryKb();
    ASSERT_GT(kb, 0);
    if (cycle == 2) secondKb = kb;
    if (cycle > 2) {
      EXPECT_LE(kb, secondKb + GrowthMarginKb) << "memory " << kb << " kB, second cycle " << secondKb << " kB";
    }
  }
}

}  // namespace
}  // namespace polycryst::ui
