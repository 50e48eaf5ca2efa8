/*
 * Checks that ParseRunText reads "spherulite:N", "cylindrite:N:H" and "sporadic:I" into run
 * conditions, taking the field scale and plate from the conditions passed in, and that RunText
 * writes conditions back as text that parses to the same result. A text that fails gives no
 * conditions and an error code, and RunTextReason turns each code into the message a user sees.
 */
#include "runs/run_text.hpp"

#include <gtest/gtest.h>

#include <tuple>

namespace polycryst::runs {
namespace {

using store::SlotMode;

// The given conditions carry height 7, scale 4 and plate On. Each result must keep scale 4 and
// plate On, but its height comes only from the text, so a spherulite gets height 0.
TEST(ParseRunText, ReadsTheRunAndKeepsTheFieldAndPlateGiven) {
  const sim::RunConditions given{SlotMode::Spherulite, 25, 7, 4, sim::Plate::On};
  struct Case {
    const char* text;
    SlotMode mode;
    int nuclei, height;
  };
  // Both ends of each range pass here: 1 and 2500 nuclei, heights 1 and 180. "007" reads as 7, so
  // leading zeros are accepted.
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
    // The round trip checks that RunText writes exactly what ParseRunText needs to rebuild the
    // same conditions.
    EXPECT_EQ(ParseRunText(RunText(*r.conditions), given).conditions, r.conditions);  // and back
  }
  // A sporadic run: a rate, no nuclei nor height.
  for (const auto& [text, rate, written] : {std::tuple{"sporadic:0.1", 0.1, "sporadic:0.1"},
                                            std::tuple{"sporadic:100", 100.0, "sporadic:100"},
                                            std::tuple{"sporadic:2,5", 2.5, "sporadic:2.5"},
                                            std::tuple{"sporadic:7", 7.0, "sporadic:7"},
                                            std::tuple{"sporadic:0.30000000000000004", 0.30000000000000004,
                                                       "sporadic:0.30000000000000004"}}) {
    // "2,5" reads as 2.5 but is written back with a point. 0.30000000000000004 must come back with
    // every digit, so the written rate parses to the same double.
    SCOPED_TRACE(text);
    const RunTextResult r = ParseRunText(text, given);
    ASSERT_TRUE(r.conditions);
    sim::RunConditions expected{SlotMode::Sporadic, 0, 0, 4, sim::Plate::On};
    expected.rate = rate;
    EXPECT_EQ(*r.conditions, expected);
    EXPECT_EQ(RunText(*r.conditions), written);
    EXPECT_EQ(ParseRunText(RunText(*r.conditions), given).conditions, r.conditions);
  }
  // A rate given with another mode does not stay.
  sim::RunConditions sporadic = given;
  sporadic.rate = 5.0;
  // The given rate of 5 is dropped because the text names a spherulite run, which carries rate 0.
  EXPECT_EQ(ParseRunText("spherulite:3", sporadic).conditions->rate, 0.0);
  EXPECT_EQ(RunText({SlotMode::Spherulite, 25, 0, 2, sim::Plate::Off}), "spherulite:25");
  EXPECT_EQ(RunText({SlotMode::Cylindrite, 100, 10, 2, sim::Plate::Off}), "cylindrite:100:10");
}

TEST(ParseRunText, SaysWhatIsWrong) {
  struct Case {
    const char* text;
    RunTextError error;
  };
  // The cases show the order of the checks: first the mode word and the count of fields (NotARun),
  // then N, then H or I. So "cylindrite:x:5" fails on N, and "cylindrite:25" fails as NotARun
  // because it lacks a field. Mode words are case sensitive, and a rate must lie from 0.1 to 100
  // and must not be nan.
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
      {"sporadic", RunTextError::NotARun},
      {"sporadic:5:5", RunTextError::NotARun},
      {"Sporadic:5", RunTextError::NotARun},
      {"sporadic:", RunTextError::BadRate},
      {"sporadic:x", RunTextError::BadRate},
      {"sporadic:0.09", RunTextError::BadRate},
      {"sporadic:100.5", RunTextError::BadRate},
      {"sporadic:0", RunTextError::BadRate},
      {"sporadic:-1", RunTextError::BadRate},
      {"sporadic:nan", RunTextError::BadRate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // This call passes no given conditions, so it uses the parser's default for them.
    const RunTextResult r = ParseRunText(c.text);
    EXPECT_FALSE(r.conditions);
    EXPECT_EQ(r.error, c.error);
  }
  // The messages are compared word for word because users see them as they stand.
  EXPECT_EQ(RunTextReason(RunTextError::NotARun), "a run is spherulite:N, cylindrite:N:H or sporadic:I");
  EXPECT_EQ(RunTextReason(RunTextError::BadNuclei), "the number of nuclei N must be an integer from 1 to 2500");
  EXPECT_EQ(RunTextReason(RunTextError::BadHeight), "the cylindrite height H must be an integer from 1 to 180");
  EXPECT_EQ(RunTextReason(RunTextError::BadRate), "the nucleation rate I must be a number from 0.1 to 100");
}

}  // namespace
}  // namespace polycryst::runs
