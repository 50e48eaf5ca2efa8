#include "runs/run_text.hpp"

#include <gtest/gtest.h>

namespace polycryst::runs {
namespace {

using store::SlotMode;

TEST(ParseRunText, ReadsTheRunAndKeepsTheFieldAndPlateGiven) {
  const sim::RunConditions given{SlotMode::Spherulite, 25, 7, 4, sim::Plate::On};
  struct Case {
    const char* text;
    SlotMode mode;
    int nuclei, height;
  };
  const Case cases[] = {
      {"spherulite:1", SlotMode::Spherulite, 1, 0},  // the height given does not stay
      {"spherulite:2500", SlotMode::Spherulite, 2500, 0},
      {"spherulite:007", SlotMode::Spherulite, 7, 0},
      {"cylindrite:1:1", SlotMode::Cylindrite, 1, 1},
      {"cylindrite:2500:180", SlotMode::Cylindrite, 2500, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const RunTextResult r = ParseRunText(c.text, given);
    ASSERT_TRUE(r.conditions);
    EXPECT_EQ(r.error, RunTextError::None);
    EXPECT_EQ(*r.conditions, (sim::RunConditions{c.mode, c.nuclei, c.height, 4, sim::Plate::On}));
    EXPECT_EQ(ParseRunText(RunText(*r.conditions), given).conditions, r.conditions);  // and back
  }
  EXPECT_EQ(RunText({SlotMode::Spherulite, 25, 0, 2, sim::Plate::Off}), "spherulite:25");
  EXPECT_EQ(RunText({SlotMode::Cylindrite, 100, 10, 2, sim::Plate::Off}), "cylindrite:100:10");
}

TEST(ParseRunText, SaysWhatIsWrong) {
  struct Case {
    const char* text;
    RunTextError error;
  };
  const Case cases[] = {
      {"", RunTextError::NotARun},
      {"spherulite", RunTextError::NotARun},
      {"Spherulite:25", RunTextError::NotARun},
      {"spherulite:25:3", RunTextError::NotARun},
      {"cylindrite:25", RunTextError::NotARun},
      {"dendrite:5", RunTextError::NotARun},
      {"spherulite:0", RunTextError::BadNuclei},
      {"spherulite:2501", RunTextError::BadNuclei},
      {"spherulite:2.5", RunTextError::BadNuclei},
      {"spherulite:", RunTextError::BadNuclei},
      {"cylindrite:x:5", RunTextError::BadNuclei},  // N is read first
      {"cylindrite:0:0", RunTextError::BadNuclei},
      {"cylindrite:25:0", RunTextError::BadHeight},
      {"cylindrite:25:181", RunTextError::BadHeight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const RunTextResult r = ParseRunText(c.text);
    EXPECT_FALSE(r.conditions);
    EXPECT_EQ(r.error, c.error);
  }
  EXPECT_EQ(RunTextReason(RunTextError::NotARun), "a run is spherulite:N, cylindrite:N:H or sporadic:I");
  EXPECT_EQ(RunTextReason(RunTextError::BadNuclei), "the number of nuclei N must be an integer from 1 to 2500");
  EXPECT_EQ(RunTextReason(RunTextError::BadHeight), "the cylindrite height H must be an integer from 1 to 180");
}

}  // namespace
}  // namespace polycryst::runs
