/*
 * Drives the main window headlessly, click by click and tick by tick, and checks what each run
 * phase enables, which status word and figures it shows, how finished runs fill and advance the
 * eight slots, and where Enter goes on each page. Most tests build a fresh Window and read the
 * toolkit controls through `w[...]` and the slot record through `w.store()`. EnabledState turns
 * the run controls into a string of '1' and '0' so a whole set of controls can be compared at
 * once. The last tests check the first activation of a bare TForm1 and that the window's runs
 * match the batch tool exactly.
 */
#include "ui/form1.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "batch/batch.hpp"
#include "support/window_fixture.hpp"

namespace polycryst::ui {
namespace {

using store::StatusWord;
using testing::HeadlessHost;
using testing::Window;
using namespace testing::named;

// The enabled state of the run controls, in this order.
constexpr std::string_view RunControls[] = {Start,        HaltResume,   Quit,         Exit,         ClearGraph,
                                            ClearOne,     ClearAll,     NucleiEntry,  HeightEntry,  PlateOff,
                                            PlateOn,      Spherulites,  Cylindrites,  Field500,     Field1000,
                                            Field2000,    StepTimer,    SlotRadio(1), SlotRadio(2), SlotRadio(3),
                                            SlotRadio(4), SlotRadio(5), SlotRadio(6), SlotRadio(7), SlotRadio(8)};

// Writes one character per entry of RunControls, '1' for enabled, so the result has 25 characters.
// Index 16 is the step timer and indexes 17 to 24 are the slot radios, which is why the
// eighth-slot test reads substr(17).
std::string EnabledState(Window& w) {
  std::string s;
  for (std::string_view name : RunControls) s += w[name].enabled ? '1' : '0';
  return s;
}

// The sets are written out here rather than taken from ui::RunPhaseTable: this is
// the check of that table.
TEST(RunControl, EnabledStateTable) {
  //                                   start halt quit exit clrg clr1 clra ed1 ed2 plate mode field timer slots
  struct Row {
    // The state name, used only for the trace.
    const char* state;
    // Applied to the one shared window, so each row starts from the state the row before left.
    std::function<void(Window&)> action;
    // Compared with the whole EnabledState string. In "1011111101111111" at start-up, Start is on,
    // Halt/Resume is off and the height entry (index 8) is off in spherulite mode.
    const char* enabled;
    StatusWord word;
  };
  // The rows must stay in this order. In "Finished" only the first slot radio is off because slot
  // 1 now holds a run, and "Clear all" frees it again.
  const Row rows[] = {
      {"start-up", [](Window&) {}, "1011111101111111" "0" "11111111", StatusWord::Ready},
      {"Started", [](Window& w) { w.Click(Start); }, "0100000000000000" "1" "00000000", StatusWord::Started},
      {"Halted", [](Window& w) { w.Tick(), w.Click(HaltResume); }, "0111000000000000" "0" "00000000",
       StatusWord::Halted},
      {"resumed", [](Window& w) { w.Click(HaltResume); }, "0100000000000000" "1" "00000000", StatusWord::Resumed},
      {"Finished", [](Window& w) { w.TickUntilStopped(); }, "1001111101111111" "0" "01111111", StatusWord::Finished},
      {"Clear all", [](Window& w) { w.Click(ClearAll); }, "1001111101111111" "0" "11111111", StatusWord::Ready},
  };
  Window w;
  w.Click(Field500);  // the small field keeps the run short
  for (const Row& row : rows) {
    SCOPED_TRACE(row.state);
    // Halted ticks once before the click, so the run is halted after a real step rather than
    // before any.
    row.action(w);
    EXPECT_EQ(EnabledState(w), row.enabled);
    EXPECT_EQ(w.store().StatusText, row.word);
  }
  // The whole sequence of phases raises no message box.
  EXPECT_TRUE(w.host.messages.empty());
}

// The height entry opens only in cylindrite mode and only while no run is going. Leaving that mode
// disables the entry but keeps its text.
TEST(RunControl, CylindriteModeKeepsTheHeightEntryOpenAfterTheRun) {
  Window w;
  w.Click(Field500);
  w.Click(Cylindrites);
  EXPECT_TRUE(w[HeightEntry].enabled);
  w.Type(HeightEntry, "3");
  w.Click(Start);
  EXPECT_FALSE(w[HeightEntry].enabled);
  w.TickUntilStopped();
  EXPECT_TRUE(w[HeightEntry].enabled);
  w.Click(Spherulites);
  EXPECT_FALSE(w[HeightEntry].enabled);
  EXPECT_EQ(w[HeightEntry].text, "3");
}

// The bounds are 1 to 2500 nuclei and 1 to 180 for height. "0" and "2501" fall just outside,
// "2500" is accepted, and in spherulite mode the height "x" is never read. When both entries are
// bad, the nuclei entry is checked first, so its caption is the one shown.
TEST(RunControl, StartMessagesAndSilentRefusals) {
  struct Case {
    const char* nuclei;
    bool cylindrite;
    const char* height;
    const char* caption;  // nullptr: accepted
  };
  for (const Case& c : {Case{"0", false, "25", "Number of nuclei"}, Case{"2501", false, "25", "Number of nuclei"},
                        Case{"abc", true, "0", "Number of nuclei"}, Case{"25", true, "181", "Cylindrite height"},
                        Case{"25", true, "", "Cylindrite height"}, Case{"2500", false, "x", nullptr}}) {
    SCOPED_TRACE(c.nuclei);
    Window w;
    if (c.cylindrite) w.Click(Cylindrites);
    w.Type(NucleiEntry, c.nuclei);
    w.Type(HeightEntry, c.height);
    const std::string before = EnabledState(w);
    w.Click(Start);
    if (c.caption == nullptr) {
      EXPECT_TRUE(w.host.messages.empty());
      EXPECT_TRUE(w[StepTimer].enabled);
      continue;
    }
    // Ends the case before messages[0] is read if no message or more than one came.
    ASSERT_EQ(w.host.messages.size(), 1u);
    EXPECT_EQ(w.host.messages[0], (HeadlessHost::Message{"Input a proper integer number!", c.caption}));
    EXPECT_EQ(EnabledState(w), before);
    EXPECT_TRUE(w[TitleLabel].visible);  // the title stays until a run really starts
    EXPECT_EQ(w[NucleiEntry].text, c.nuclei);
  }
}

TEST(RunControl, EnterDuringARunOrOnAFinishedSlotDoesNothing) {
  Window w;
  w.Click(Field500);
  w.Click(Start);
  // One tick makes the step index move, so a second start from Enter would show in the store.
  w.Tick();
  const store::SlotStore before = w.store();
  w.controls.KeyDown(toolkit::KeyEnter, nullptr);  // the Start button is disabled, Enter still reaches it
  EXPECT_EQ(w.store().SlotNuclei, before.SlotNuclei);
  EXPECT_EQ(w.store().StepIndex, before.StepIndex);
  EXPECT_TRUE(w.host.messages.empty());
}

TEST(RunControl, RunsEndOnAFullFieldOrTheStepLimit) {
  {
    Window w;  // 25 spherulites fill the 1000 x 1000 field before the limit
    w.Click(Start);
    const int ticks = w.TickUntilStopped();
    // The default field of 1000 x 1000 fills after 285 steps: the count reaches 1000000 and X
    // reaches 1.0. The finished run then moves the current slot on to 2 and checks slot 1 as
    // shown.
    EXPECT_EQ(ticks, 285);
    EXPECT_EQ(w.store().SlotSteps[1], 285);
    EXPECT_EQ(w.store().SlotX[1][285], 1.0);
    EXPECT_EQ(w[StatusWordLabel].text, "Finished!");
    EXPECT_EQ(w[StatusFiguresLabel].text, "time =  285    count =1000000    X =100.0000%");
    EXPECT_EQ(w.store().CurrentSlot, 2);
    EXPECT_TRUE(w[SlotRadio(2)].checked);
    EXPECT_EQ(w[SlotNumberLabel].text, "Slot number = 2");
    EXPECT_TRUE(w[SlotCheck(1)].checked);
    EXPECT_EQ(w.store().SlotShown[1], 1);
  }
  {
    // This run stops at the step limit of the 500 field, 500 steps (the SlotMaxSteps of the
    // eighth-slot test), with X still below 1.
    Window w;  // one short needle never fills the small field
    w.Click(Field500);
    w.Click(Cylindrites);
    w.Type(NucleiEntry, "1");
    w.Type(HeightEntry, "1");
    w.Click(Start);
    EXPECT_EQ(w.TickUntilStopped(), 500);
    EXPECT_EQ(w.store().SlotSteps[1], 500);
    EXPECT_LT(w.store().SlotX[1][500], 1.0);
    EXPECT_EQ(w.store().StatusText, StatusWord::Finished);
  }
}

// Start alone leaves the status word at "Ready!", and the word changes only when the first tick
// runs. Each word has its own colour.
TEST(RunControl, StatusWordAppearsWithTheFirstTick) {
  Window w;
  EXPECT_EQ(w[StatusWordLabel].text, "Ready!");
  EXPECT_EQ(w[StatusWordLabel].font.colour, (toolkit::Rgb{0, 128, 0}));
  EXPECT_EQ(w[StatusFiguresLabel].text, "time =    0    count =0    X =  0.0000%");
  w.Click(Start);
  EXPECT_EQ(w[StatusWordLabel].text, "Ready!");
  w.Tick();
  EXPECT_EQ(w[StatusWordLabel].text, "Started!");
  EXPECT_EQ(w[StatusWordLabel].font.colour, (toolkit::Rgb{255, 0, 0}));
  // One step grows 125 cells of the 1000 x 1000 field: 125 / 1000000 = 0.0125%.
  EXPECT_EQ(w[StatusFiguresLabel].text, "time =    1    count =125    X =  0.0125%");
  w.Click(HaltResume);
  EXPECT_EQ(w[StatusWordLabel].text, "Halted!");
  EXPECT_EQ(w[StatusWordLabel].font.colour, (toolkit::Rgb{0, 0, 255}));
  w.Click(HaltResume);
  EXPECT_EQ(w[StatusWordLabel].text, "resumed!");
  EXPECT_EQ(w[StatusWordLabel].font.colour, (toolkit::Rgb{0, 128, 0}));
}

// Halt stores the 40 steps done so far and checks the slot. Quit then closes the slot at those 40
// steps, disables its radio and makes slot 2 current.
TEST(RunControl, HaltShowsThePartialRunAndQuitFinishesIt) {
  Window w;
  w.Click(Start);
  for (int i = 0; i < 40; ++i) w.Tick();
  w.Click(HaltResume);
  EXPECT_EQ(w.store().SlotSteps[1], 40);
  EXPECT_TRUE(w[SlotCheck(1)].checked);
  w.Tick();  // the timer is off: a stray tick does nothing
  EXPECT_EQ(w.store().StepIndex, 40);
  w.Click(Quit);
  EXPECT_EQ(w.store().SlotSteps[1], 40);
  EXPECT_EQ(w.store().StatusText, StatusWord::Finished);
  EXPECT_EQ(w.store().LastSlot, 1);
  EXPECT_FALSE(w[SlotRadio(1)].enabled);
  EXPECT_EQ(w.store().CurrentSlot, 2);
}

// The only difference from the start-up string is Quit, now off. Slot 1's radio stays enabled for
// its empty run, so slot 1 stays current.
TEST(RunControl, QuitAtStartUpFinishesTheEmptySlot) {
  Window w;
  w.Click(Quit);
  EXPECT_EQ(w.store().LastSlot, 1);
  EXPECT_TRUE(w[SlotCheck(1)].checked);
  EXPECT_EQ(w.store().SlotNuclei[1], 0);
  EXPECT_EQ(w[StatusWordLabel].text, "Finished!");
  EXPECT_FALSE(w[Quit].enabled);
  EXPECT_EQ(EnabledState(w), "1001111101111111" "0" "11111111");
  EXPECT_EQ(w.store().CurrentSlot, 1);
}

// 2500 nuclei fill the 500 field quickly, so eight runs use every slot. After that, all radios are
// off and the current slot stays at 8.
TEST(RunControl, EighthSlotLeavesNoFreeRadio) {
  Window w;
  w.Click(Field500);
  w.Type(NucleiEntry, "2500");
  for (int k = 1; k <= 8; ++k) {
    ASSERT_EQ(w.store().CurrentSlot, k);
    w.Click(Start);
    w.TickUntilStopped();
  }
  EXPECT_EQ(EnabledState(w).substr(17), "00000000");
  EXPECT_EQ(w.store().CurrentSlot, 8);
  const store::SlotStore before = w.store();
  w.Click(Start);  // refused without a word
  // The label follows the new field (2000 x 2000 = 4000000 cells), but slot 8 keeps 500 x 500 =
  // 250000 cells and its limit of 500 steps.
  w.Click(Field2000);  // the finished run keeps its field
  EXPECT_EQ(w.store().SlotCells[8], 250000);
  EXPECT_EQ(w.store().SlotMaxSteps[8], 500);
  EXPECT_EQ(w[FieldCellsLabel].text, "/4000000");
  EXPECT_FALSE(w[StepTimer].enabled);
  EXPECT_TRUE(w.host.messages.empty());
  EXPECT_EQ(w.store().SlotSteps, before.SlotSteps);
}

// Enter does nothing on page 2. On page 1 it changes the fit limit, whether it comes through the
// entry or through the window's handler. On page 0 it starts a run.
TEST(Window, EnterOnEachPage) {
  Window w;
  w.controls.SetPageIndex(w[Pages], 2);
  w.controls.KeyDown(toolkit::KeyEnter, nullptr);
  EXPECT_FALSE(w[StepTimer].enabled);
  w.controls.SetPageIndex(w[Pages], 1);
  w.Type(FitLimitEntry, "0.95");
  w.controls.KeyDown(toolkit::KeyEnter, &w[FitLimitEntry]);  // the page's default button, Change
  EXPECT_EQ(w.store().FitUpperLimit, 0.95);
  w.Type(FitLimitEntry, "0.9");
  w.controls.KeyDown(toolkit::KeyEnter, nullptr);  // the window's own key handler
  EXPECT_EQ(w.store().FitUpperLimit, 0.9);
  w.controls.SetPageIndex(w[Pages], 0);
  w.controls.KeyDown(toolkit::KeyEnter, &w[NucleiEntry]);
  EXPECT_TRUE(w[StepTimer].enabled);
}

// The first FForm1 call sends one page request, sized from host.pageSize, and sets the field image
// to 500 and the plot and table extents listed below.
TEST(Window, FirstActivationScalesTheExtentsOnce) {
  HeadlessHost host;
  TForm1 form(host);
  EXPECT_EQ(form.Field().ImageSize, 0);
  host.pageSize = {1230, 594};
  form.FForm1();
  EXPECT_EQ(host.pageRequests.size(), 1u);
  EXPECT_EQ(host.pageRequests[0].width, 1230);
  EXPECT_EQ(host.pageRequests[0].height, 596);
  EXPECT_EQ(form.Field().ImageSize, 500);
  const int extents[] = {form.ProgressWidth, form.ProgressHeight, form.AvramiPlotWidth, form.AvramiPlotHeight,
                         form.RatePlotWidth, form.RatePlotHeight, form.Control(SummaryTable).rowHeight,
                         form.Control(SummaryTable).height};
  const int expected[] = {300, 179, 250, 449, 350, 199, 19, 199};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(extents[i], expected[i]) << i;

  // A value written into the store survives a second FForm1 call, and no second page request is
  // sent, so activation runs its setup only once.
  form.MutableStore().SlotNuclei[3] = 9;
  form.FForm1();  // later activations do nothing
  EXPECT_EQ(form.Store().SlotNuclei[3], 9);
  EXPECT_EQ(host.pageRequests.size(), 1u);
}

// Clear graph redraws the progress graph as a bare black frame on white. The stored run, the slot
// label and the status figures stay as they were.
TEST(Window, ClearGraphLeavesTheStoredRunAlone) {
  Window w;
  w.Click(Field500);
  w.Click(Start);
  w.TickUntilStopped();
  w.Click(Field2000);  // a bigger field for the next run
  w.Click(ClearGraph);
  EXPECT_EQ(w.store().SlotCells[1], 250000);
  EXPECT_EQ(w[SlotNumberLabel].text, "Slot number = 1");
  EXPECT_NE(w[StatusFiguresLabel].text.find("X =100.0000%"), std::string::npos);
  EXPECT_EQ(w[ProgressGraph].picture.Pixel(150, 90), toolkit::White);  // the traces are gone
  EXPECT_EQ(w[ProgressGraph].picture.Pixel(0, 0), toolkit::Black);       // the frame is back
}

// Turning the plate on fills the field picture and the title background with one flat colour, and
// leaves the run's X record alone.
TEST(Window, PlateRadiosBlankThePicture) {
  Window w;
  w.Click(Field500);
  w.Click(Start);
  w.TickUntilStopped();
  const store::SlotStore before = w.store();
  w.Click(PlateOn);
  EXPECT_EQ(w[FieldImage].picture, toolkit::Picture(500, 500, toolkit::Rgb{255, 63, 63}));
  EXPECT_EQ(w[TitleLabel].background, (toolkit::Rgb{255, 63, 63}));
  EXPECT_EQ(w.store().SlotX, before.SlotX);  // the run's record is not touched
}

// The first window run uses the defaults (25 spherulites, field 1000, plate off) in slot 1. The
// second is a cylindrite run of 40 nuclei, height 8, field 2000, plate on, in slot 2. The batch
// options list the same two runs.
TEST(Window, RunsEqualTheBatchTool) {
  // The same runs through the window and through the batch tool.
  Window w;
  w.Click(Start);
  w.TickUntilStopped();
  w.Click(Field2000);
  w.Click(PlateOn);
  w.Click(Cylindrites);
  w.Type(NucleiEntry, "40");
  w.Type(HeightEntry, "8");
  w.Click(Start);
  w.TickUntilStopped();

  batch::BatchOptions options;
  options.runs = {{store::SlotMode::Spherulite, 25, 0, 2, sim::Plate::Off},
                  {store::SlotMode::Cylindrite, 40, 8, 4, sim::Plate::On}};
  auto b = std::make_unique<batch::Batch>();
  std::string error;
  ASSERT_TRUE(b->Run(options, error));
  // The field image shows the last run, so it is compared with the batch tool's slot 2 picture.
  EXPECT_EQ(w[FieldImage].picture, b->SlotPicture(2));
  for (int k = 1; k <= 2; ++k) {
    EXPECT_EQ(w.store().SlotX[k], b->Store().SlotX[k]);
    EXPECT_EQ(w.store().SlotRateSmooth[k], b->Store().SlotRateSmooth[k]);
  }
}

}  // namespace
}  // namespace polycryst::ui
