/*
 * Drives the headless window through runs, saves, fit-limit changes, scale presses and slot
 * clearing, and checks its table, saved bytes, messages and labels, in several cases against what
 * batch::RunCommandLine writes for the same arguments. The Window's host records messages, input
 * prompts, saved files and paint order, which the tests read back afterwards. Answers to input
 * prompts, refused saves and the message hook are set on the host before the click that uses them.
 * Each case builds a fresh Window, so no state carries from one case to the next.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "analysis/export.hpp"
#include "batch/batch.hpp"
#include "support/window_fixture.hpp"
#include "toolkit/png_encoder.hpp"

namespace polycryst::ui {
namespace {

using testing::Window;
using testing::HeadlessHost;
using namespace testing::named;

// Every row, row 0 included, becomes cells joined by tabs and ended by a newline, so the result
// can be compared byte for byte with the batch tool's table output.
std::string GridAsTable(Window& w) {
  const toolkit::Control& grid = w[SummaryTable];
  std::string out;
  for (int r = 0; r < grid.rows; ++r) {
    for (int c = 0; c < grid.columns; ++c) {
      if (c != 0) out += '\t';
      out += grid.Cell(c, r);
    }
    out += '\n';
  }
  return out;
}

// The batch tool's --field 500 cylindrite:25:25 spherulite:7, typed and started.
void RunTheTwoSmallFieldRuns(Window& w) {
  // Each Start is followed by TickUntilStopped, so the second run begins only after the first has
  // finished; the field size chosen first holds for both runs.
  w.Click(Field500);
  w.Click(Cylindrites);
  w.Type(HeightEntry, "25");
  w.Click(Start);
  w.TickUntilStopped();
  w.Click(Spherulites);
  w.Type(NucleiEntry, "7");
  w.Click(Start);
  w.TickUntilStopped();
}

TEST(AnalysisPage, TableEqualsTheBatchTool) {
  Window w;
  RunTheTwoSmallFieldRuns(w);
  EXPECT_EQ(w.host.PaintPending(w.controls), 3);  // both plots and the title, once each
  EXPECT_EQ(w.host.paintOrder, Names({AvramiPlotArea, AvramiAxisTitleArea, RatePlotArea}));

  std::vector<std::string_view> args{"--field", "500", "cylindrite:25:25", "spherulite:7"};
  std::ostringstream table;
  std::ostringstream err;
  ASSERT_EQ(batch::RunCommandLine(args, table, err), 0);
  EXPECT_EQ(GridAsTable(w), table.str());
  // Only two runs were made, so slot 1's check is enabled and slot 3's is not.
  EXPECT_TRUE(w[SlotCheck(1)].enabled);
  EXPECT_FALSE(w[SlotCheck(3)].enabled);
  EXPECT_EQ(w[TimeSpanLabel].text, "200");
  EXPECT_EQ(w[RateSpanLabel].text, "0.0016");
  EXPECT_EQ(w[XSpanLabel].text, "1.000");
}

// The row under the pages saves what the batch tool writes for the same runs: the
// series, the table, both plots as --plots writes them, and the field as it stands; a
// cancelled first plot asks for no second.
TEST(SaveRow, SavesWhatTheBatchToolWrites) {
  Window w;
  RunTheTwoSmallFieldRuns(w);
  // Each save click stores its bytes in host.saved under a file name, which the checks below look
  // up.
  for (const char* save : {"SaveSeries", "SaveSummary", "SavePlots", "SavePicture"}) w.Click(save);
  // The process id keeps the prefix apart from other test processes that share the temp directory.
  const auto prefix = std::filesystem::temp_directory_path() / ("polycryst-save-row-" + std::to_string(::getpid()));
  const std::string prefixText = prefix.string();
  std::vector<std::string_view> args{"--field", "500", "cylindrite:25:25", "spherulite:7", "--plots", prefixText};
  std::ostringstream table;
  std::ostringstream err;
  ASSERT_EQ(batch::RunCommandLine(args, table, err), 0) << err.str();
  // The series run reuses the arguments: "--series -" is appended at the end, so indices 4 and 5
  // still hold "--plots" and the prefix, and erasing them leaves --field 500, both runs, --series
  // -.
  args.insert(args.end(), {"--series", "-"});
  args.erase(args.begin() + 4, args.begin() + 6);
  std::ostringstream series;
  ASSERT_EQ(batch::RunCommandLine(args, series, err), 0) << err.str();
  EXPECT_EQ(w.host.saved["polycryst-summary.tsv"].bytes, table.str());
  EXPECT_EQ(w.host.saved["polycryst-series.csv"].bytes, series.str());
  for (const char* plot : {"avrami.svg", "rate.svg"}) {
    // The batch tool names each plot file as the prefix, a dash and the plot name, e.g.
    // prefix-avrami.svg.
    const std::filesystem::path written = prefixText + "-" + plot;
    std::ifstream file(written, std::ios::binary);
    EXPECT_EQ(w.host.saved[std::string("polycryst-") + plot].bytes, std::string(std::istreambuf_iterator<char>(file), {}));
    std::filesystem::remove(written);
  }
  EXPECT_EQ(w.host.saved["polycryst-field.png"].bytes, toolkit::EncodePng(w.form->Field().FieldBitmap));

  // A fresh window whose first plot save is refused; the rate plot must then never reach
  // host.saved.
  Window cancelled;
  cancelled.host.refusedSaves = {"polycryst-avrami.svg"};
  cancelled.Click("SavePlots");
  EXPECT_EQ(cancelled.host.saved.count("polycryst-rate.svg"), 0u);
}

// The fit lives in the run's record, so the table is right however the page's surfaces
// are painted: not at all (the saved table), the rate plot alone, or before the Avrami
// plot. A fit limit changed while the page is hidden counts too.
TEST(AnalysisPage, TableIsRightWhateverIsPainted) {
  // The batch run gets the same fit limit the window is given below, so both tables must agree.
  std::vector<std::string_view> args{"--field", "500", "--fit-limit", "0.95", "cylindrite:25:25", "spherulite:7"};
  std::ostringstream batchTable;
  std::ostringstream err;
  ASSERT_EQ(batch::RunCommandLine(args, batchTable, err), 0);

  // Four paint orders: none, the rate plot alone, rate before Avrami, and Avrami before rate.
  for (const std::vector<std::string>& order :
       {Names({}), Names({RatePlotArea}), Names({RatePlotArea, AvramiPlotArea}), Names({AvramiPlotArea, RatePlotArea})}) {
    SCOPED_TRACE(order.empty() ? "never painted" : order.front() + " first of " + std::to_string(order.size()));
    Window w;
    RunTheTwoSmallFieldRuns(w);
    w.Type(FitLimitEntry, "0.95");
    w.Click(ChangeFitLimit);
    std::ostringstream saved;
    // WriteSummaryTsv reads the store directly, so this check holds before any surface is painted.
    analysis::WriteSummaryTsv(saved, w.store());
    EXPECT_EQ(saved.str(), batchTable.str());
    for (const std::string& box : order) {
      // Each surface is painted into a recording canvas of its own size, in the order under test.
      testing::RecordingCanvas canvas(w[box].width, w[box].height);
      w.controls.Paint(w[box], canvas);
    }
    // With nothing painted only the saved table is checked; the grid is compared once at least one
    // surface was painted.
    if (!order.empty()) {
      EXPECT_EQ(GridAsTable(w), batchTable.str());
    }
  }
}

// A refused limit is never stored, not even while its message is up: the window paints
// then, and the Avrami plot's band would run to infinity at X = 1.
TEST(AnalysisPage, ARefusedFitLimitIsNeverDrawn) {
  for (const char* text : {"1", "5", "0.5", "x"}) {
    SCOPED_TRACE(text);
    Window w;
    double seen = 0.0;
    // The hook runs while the message is up, capturing the stored limit at that moment rather than
    // after the dialog closes.
    w.host.whileMessageShows = [&] { seen = w.store().FitUpperLimit; };
    w.Type(FitLimitEntry, text);
    w.Click(ChangeFitLimit);
    ASSERT_EQ(w.host.messages.size(), 1u);
    // Every text here must be refused, so the limit seen during the message is still the default.
    EXPECT_EQ(seen, store::DefaultFitUpperLimit);
  }
}

TEST(AnalysisPage, ScaleButtonsStopAtTheirLimits) {
  struct Case {
    std::string_view button;
    std::string_view label;
    const char* atLimit;
  };
  for (const Case c : {Case{TimeSpanUp, TimeSpanLabel, "1600"}, Case{TimeSpanDown, TimeSpanLabel, "25"},
                       Case{RateSpanUp, RateSpanLabel, "0.0128"}, Case{RateSpanDown, RateSpanLabel, "0.0001"},
                       Case{XSpanUp, XSpanLabel, "1.000"}, Case{XSpanDown, XSpanLabel, "0.125"}}) {
    SCOPED_TRACE(c.button);
    Window w;
    // Ten presses must reach the limit and then stay there; each press, even at the limit, leaves
    // a paint pending, which is painted before the next.
    for (int i = 0; i < 10; ++i) {
      w.Click(c.button);
      EXPECT_TRUE(w.controls.HasPendingPaint());  // a press repaints, at the limit too
      w.host.PaintPending(w.controls);
    }
    EXPECT_EQ(w[c.label].text, c.atLimit);
    // After the last paint the final surface in the paint order is the rate plot.
    EXPECT_EQ(w.host.paintOrder.back(), RatePlotArea);
  }
}

TEST(AnalysisPage, ChangeTheFitLimit) {
  struct Case {
    const char* text;
    double limit;     // afterwards
    bool message;
    const char* edit;  // Edit3 afterwards
    bool repaint;
  };
  const Case cases[] = {
      {"0.9", 0.9, false, "0.9", true},
      {"0.99999", 0.99999, false, "0.99999", true},
      {"0.95", 0.95, false, "0.95", true},
      {"0,95", 0.95, false, "0,95", true},
      {"0.990", 0.99, false, "0.990", false},  // the same value written differently
      {" 0.99 ", 0.99, false, " 0.99 ", false},
      {"0.89999", 0.99, true, "0.99", false},
      {"1", 0.99, true, "0.99", false},
      {"abc", 0.99, true, "0.99", false},
      {"", 0.99, true, "0.99", false},
      {"   ", 0.99, true, "0.99", false},
      {"nan", 0.99, true, "0.99", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Window w;
    // Painting first clears any pending paint, so a paint pending after the click comes only from
    // the change itself.
    w.host.PaintPending(w.controls);
    w.Type(FitLimitEntry, c.text);
    w.Click(ChangeFitLimit);
    // An accepted text keeps its typed form in the entry, "0,95" included; a refused one resets
    // the entry to the stored "0.99", and only a changed value asks for a repaint.
    EXPECT_EQ(w.store().FitUpperLimit, c.limit);
    EXPECT_EQ(w[FitLimitEntry].text, c.edit);
    EXPECT_EQ(w.host.messages.size(), c.message ? 1u : 0u);
    if (c.message) {
      // The message text and caption must match exactly as written, spelling included.
      EXPECT_EQ(w.host.messages[0], (HeadlessHost::Message{"Input a proper real number!", "X uppler limit"}));
    }
    EXPECT_EQ(w.controls.HasPendingPaint(), c.repaint);
  }
}

TEST(SlotManagement, ClearOne) {
  // Slots 1 and 2 hold runs, slot 3 is current and free.
  struct Case {
    std::optional<std::string> answer;  // nullopt: Cancel
    const char* message;                // nullptr: none
    int current;
    std::array<int, 3> nuclei;  // of slots 1..3 afterwards
  };
  const Case cases[] = {
      {"", "Input a proper integer number!", 3, {25, 25, 0}},
      {std::nullopt, "Input a proper integer number!", 3, {25, 25, 0}},
      {"abc", "Input a proper integer number!", 3, {25, 25, 0}},
      {"-1", "Input a proper integer number!", 3, {25, 25, 0}},
      {"0", nullptr, 3, {25, 25, 0}},
      {"9", nullptr, 3, {25, 25, 0}},
      {"-5", nullptr, 3, {25, 25, 0}},
      {"3", nullptr, 3, {25, 25, 0}},  // a free slot: nothing but the counters
      {"1", nullptr, 1, {0, 25, 0}},   // a taken slot that is not current
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer.value_or("Cancel"));
    Window w;
    // Two default runs on the 500 field fill slots 1 and 2 with 25 nuclei each, leaving slot 3
    // current and empty.
    w.Click(Field500);
    for (int i = 0; i < 2; ++i) {
      w.Click(Start);
      w.TickUntilStopped();
    }
    // The answer is queued before the click, since ClearOne asks for it at once.
    w.host.answers.push_back(c.answer);
    w.Click(ClearOne);
    ASSERT_EQ(w.host.inputs.size(), 1u);
    EXPECT_EQ(w.host.inputs[0].caption, "Clear data");
    EXPECT_EQ(w.host.inputs[0].prompt, "Which number?");
    if (c.message != nullptr) {
      EXPECT_EQ(w.host.messages, (std::vector<HeadlessHost::Message>{{c.message, "Clear one"}}));
    } else {
      EXPECT_TRUE(w.host.messages.empty());
    }
    EXPECT_EQ(w.store().CurrentSlot, c.current);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(w.store().SlotNuclei[k], c.nuclei[k - 1]) << k;
    // Clearing slot 1 makes it current: its radio stays enabled, its check is cleared and the
    // label names slot 1.
    if (c.answer == "1") {
      EXPECT_TRUE(w[SlotRadio(1)].enabled);
      EXPECT_FALSE(w[SlotCheck(1)].checked);
      EXPECT_EQ(w[SlotNumberLabel].text, "Slot number = 1");
    }
  }
}

// Eight runs fill slots 1 to 8; clearing slot 5 makes it current, and the next Start runs there
// with the default 25 nuclei.
TEST(SlotManagement, ClearOneAfterEightRunsFreesThatSlot) {
  Window w;
  w.Click(Field500);
  for (int k = 1; k <= 8; ++k) {
    w.Click(Start);
    w.TickUntilStopped();
  }
  w.host.answers.push_back("5");
  w.Click(ClearOne);
  EXPECT_EQ(w.store().CurrentSlot, 5);
  w.Click(Start);
  EXPECT_TRUE(w[StepTimer].enabled);
  EXPECT_EQ(w.store().SlotNuclei[5], 25);
}

TEST(SlotManagement, ClearAllAndNothingToClear) {
  Window w;
  // With no run stored, each clear only shows its own message, in click order.
  w.Click(ClearOne);
  w.Click(ClearAll);
  EXPECT_EQ(w.host.messages, (std::vector<HeadlessHost::Message>{{"No slot to clear!", "Clear one"},
                                                                   {"All slots are clear!", "Clear all"}}));
  w.host.messages.clear();
  w.Click(Field500);
  w.Click(SlotRadio(3));
  w.Click(Start);
  w.TickUntilStopped();
  // A run stored in slot 3 while slot 7 is selected; ClearAll must still go back to slot 1.
  w.Click(SlotRadio(7));  // slot 7 selected before clearing
  w.Click(ClearAll);
  EXPECT_TRUE(w.host.messages.empty());
  EXPECT_EQ(w.store().CurrentSlot, 1);
  EXPECT_TRUE(w[SlotRadio(1)].checked);
  EXPECT_EQ(w[SlotNumberLabel].text, "Slot number = 1");
  EXPECT_EQ(w.store().SlotNuclei[3], 0);
  EXPECT_FALSE(w[SlotCheck(3)].checked);
  EXPECT_EQ(w[StatusWordLabel].text, "Ready!");
  EXPECT_FALSE(w[TitleLabel].visible);  // the title labels stay gone
  // The field picture is reset to a black 500 by 500 picture.
  EXPECT_EQ(w[FieldImage].picture, toolkit::Picture(500, 500, toolkit::Black));
}

}  // namespace
}  // namespace polycryst::ui
