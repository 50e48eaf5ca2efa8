#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "batch/batch.hpp"
#include "support/window_fixture.hpp"

// The Lab page driven as a student drives it, on the headless backend.
namespace polycryst::ui {
namespace {

using testing::Window;

void TickUntilDone(Window& w, std::chrono::seconds limit = std::chrono::seconds(120)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (w["LabTimer"].enabled && std::chrono::steady_clock::now() < end) {
    w.controls.Tick(w["LabTimer"]);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_FALSE(w["LabTimer"].enabled) << "the lab did not end";
}

std::string BatchOutput(std::vector<std::string_view> args) {
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(batch::RunCommandLine(args, out, err), 0) << err.str();
  return out.str();
}

std::string Cell(Window& w, int column, int row) { return w["LabTable"].Cell(column, row); }

// What the page saves is what the batch tool writes for the same lab, byte for byte;
// and the lab leaves the eight slots of the other pages as they were.
TEST(LabPage, SavesWhatTheBatchToolWrites) {
  Window w;
  w.Type("LabRuns", "# two lines\nspherulite:30 field=500\n\ncylindrite:20:10 field=500  # plates\n");
  w.Type("LabRepeats", "3");
  w.Type("LabSeed", "4294967295");
  w.Type("LabFitFrom", "0.03");
  w.Click("LabStart");
  EXPECT_FALSE(w["LabStart"].enabled);
  EXPECT_TRUE(w["LabStop"].enabled);
  TickUntilDone(w);
  w.Click("LabSaveStats");
  w.Click("LabSaveRuns");
  const std::vector<std::string_view> lab{"--seed", "4294967295", "--repeat", "3", "--fit-from", "0.03",
                                          "--field", "500", "spherulite:30", "cylindrite:20:10"};
  auto stats = lab;
  stats.insert(stats.end(), {"--stats", "-"});
  auto runs = lab;
  runs.insert(runs.end(), {"--runs", "-"});
  EXPECT_EQ(w.host.saved["polycryst-lab-stats.csv"].bytes, BatchOutput(stats));
  EXPECT_EQ(w.host.saved["polycryst-lab-runs.csv"].bytes, BatchOutput(runs));
  EXPECT_EQ(Cell(w, 0, 1), "2");  // the line's number in the text
  EXPECT_EQ(Cell(w, 1, 2), "cylindrite:20:10");
  EXPECT_EQ(Cell(w, 3, 2), "3");
  EXPECT_NE(w["LabStatus"].text.find("run 6 of 6"), std::string::npos) << w["LabStatus"].text;
  EXPECT_EQ(w["LabProgress"].position, 6000);  // thousandths of a run
  EXPECT_EQ(w["LabProgress"].maximum, 6000);
  for (int k = 1; k <= store::SlotCount; ++k) EXPECT_EQ(w.store().SlotNuclei[k], 0);
  EXPECT_TRUE(w.host.messages.empty());
}

// The report saved from the page is one that the teacher's check finds genuine; the
// plots are saved as three SVG documents, and the picture is the first line's field.
TEST(LabPage, SavesAReportThatTheCheckFindsGenuine) {
  Window w;
  w.Type("LabRuns", "spherulite:30 field=500\nspherulite:60 field=500\n");
  w.Type("LabRepeats", "2");
  w.Type("LabStudent", "Ada </script><b>");
  w.Click("LabStart");
  TickUntilDone(w);
  w.Click("LabSaveReport");
  w.Click("LabSavePlots");
  const std::string& report = w.host.saved["polycryst-lab-report.html"].bytes;
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report.find("</script><b>"), std::string::npos);
  const auto path = std::filesystem::temp_directory_path() / ("polycryst-lab-report-" + std::to_string(::getpid()) + ".html");
  {
    std::ofstream file(path, std::ios::binary);
    file << report;
  }
  const std::string pathText = path.string();
  EXPECT_EQ(BatchOutput({"--verify", pathText}),
            "file,student,seed,lines,repeats,genuine,first_mismatch\n" + pathText + ",Ada </script><b>,1,2,2,yes,\n");
  std::filesystem::remove(path);
  for (const char* name : {"polycryst-lab-avrami.svg", "polycryst-lab-halftime.svg", "polycryst-lab-exponents.svg"}) {
    EXPECT_EQ(w.host.saved[name].bytes.rfind("<?xml", 0), 0u) << name;
  }
  const toolkit::Picture picture = w["LabPicture"].picture;
  bool coloured = false;
  for (int y = 0; y < picture.Height() && !coloured; ++y) {
    for (int x = 0; x < picture.Width() && !coloured; ++x) coloured = picture.Pixel(x, y) != toolkit::Black;
  }
  EXPECT_TRUE(coloured);
  EXPECT_EQ(w["LabPictureLabel"].text, "The first repeat of spherulite:30");
  EXPECT_EQ(w["LabTable"].selectedRow, 1);
  // The row chosen in the table gives its line's picture; a lab that ends keeps the choice.
  w.controls.SelectRow(w["LabTable"], 2);
  EXPECT_EQ(w["LabPictureLabel"].text, "The first repeat of spherulite:60");
  EXPECT_NE(w["LabPicture"].picture, picture);
  w.Click("LabStart");
  TickUntilDone(w);
  EXPECT_EQ(w["LabTable"].selectedRow, 2);
  EXPECT_EQ(w["LabPictureLabel"].text, "The first repeat of spherulite:60");
}

// A bad line or value: one message naming it, and nothing runs.
TEST(LabPage, ABadLineOrValueRunsNothing) {
  struct Case {
    const char* entry;
    const char* text;
    const char* message;
  };
  for (const Case c : {Case{"LabRuns", "spherulite:25\nspherulite:0\n",
                            "line 2: 'spherulite:0': the number of nuclei N must be an integer from 1 to 2500"},
                       Case{"LabRepeats", "0", "The repeats must be a whole number from 1 to 1000."},
                       Case{"LabSeed", "-1", "The seed must be a whole number from 0 to 4294967295."},
                       Case{"LabFitFrom", "0.6", "The fit's lower X must be a number from 0 to 0.5."},
                       Case{"LabFitLimit", "1", "The fit's upper X must be a number from 0.9 to 0.99999."}}) {
    SCOPED_TRACE(c.entry);
    Window w;
    w.Type(c.entry, c.text);
    w.Click("LabStart");
    ASSERT_EQ(w.host.messages.size(), 1u);
    EXPECT_EQ(w.host.messages[0].text, c.message);
    EXPECT_FALSE(w["LabTimer"].enabled);
    EXPECT_TRUE(w["LabStart"].enabled);
    EXPECT_EQ(w["LabTable"].rows, 1);
  }
}

// Stop ends a long lab at once and keeps the repeats done, marked as partial.
TEST(LabPage, StopKeepsTheRepeatsDone) {
  Window w;
  w.Type("LabRuns", "spherulite:25 field=2000\n");
  w.Type("LabRepeats", "1000");
  w.Click("LabStart");
  const auto start = std::chrono::steady_clock::now();
  while (w.form->Lab().Run()->Completed() < 2 && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
    w.controls.Tick(w["LabTimer"]);
  }
  w.Click("LabStop");
  const auto stopped = std::chrono::steady_clock::now();
  TickUntilDone(w, std::chrono::seconds(10));
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(2));
  EXPECT_NE(w["LabStatus"].text.find("stopped"), std::string::npos) << w["LabStatus"].text;
  EXPECT_NE(Cell(w, 3, 1).find("(partial)"), std::string::npos) << Cell(w, 3, 1);
  EXPECT_TRUE(w["LabStart"].enabled);
}

// Without theory the table has no theory column; the line added by the Add group is
// checked and joins the text.
TEST(LabPage, TheoryHiddenAndALineAdded) {
  Window w;
  const int withTheory = w["LabTable"].columns;
  w.Click("LabTheory");
  EXPECT_EQ(w["LabTable"].columns, withTheory - 4);
  for (int c = 0; c < w["LabTable"].columns; ++c) EXPECT_EQ(Cell(w, c, 0).find("theory"), std::string::npos);

  w.Type("LabRuns", "spherulite:25");
  w.Click("LabAddCylindrite");
  EXPECT_TRUE(w["LabAddH"].enabled);
  w.Type("LabAddN", "40");
  w.Type("LabAddH", "12");
  w.Type("LabAddField", "500");
  w.Click("LabAdd");
  EXPECT_EQ(w["LabRuns"].text, "spherulite:25\ncylindrite:40:12 field=500\n");
  w.Type("LabAddN", "0");
  w.Click("LabAdd");
  EXPECT_EQ(w.host.messages.size(), 1u);
  EXPECT_EQ(w["LabRuns"].text, "spherulite:25\ncylindrite:40:12 field=500\n");

  // A sporadic line takes its rate from the entry that stands in N's place.
  w.Click("LabAddSporadic");
  EXPECT_FALSE(w["LabAddH"].enabled);
  EXPECT_FALSE(w["LabAddN"].visible);
  EXPECT_TRUE(w["LabAddI"].visible);
  EXPECT_EQ(w["LabAddNLabel"].text, "I");
  w.Type("LabAddI", "2.5");
  w.Type("LabAddField", "1000");
  w.Click("LabAdd");
  EXPECT_EQ(w["LabRuns"].text, "spherulite:25\ncylindrite:40:12 field=500\nsporadic:2.5\n");
  w.Click("LabAddSpherulite");
  EXPECT_TRUE(w["LabAddN"].visible);
  EXPECT_EQ(w["LabAddNLabel"].text, "N");
}

}  // namespace
}  // namespace polycryst::ui
