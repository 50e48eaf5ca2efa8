// The batch tool against the reference results in tests/data/golden, once through the
// core in this process and once as a process of its own.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "batch/batch.hpp"
#include "support/png_reader.hpp"
#include "tool_process.hpp"
#include "version.hpp"

namespace polycryst::batch {
namespace {

namespace fs = std::filesystem;
using testing::FreshDirectory;
using testing::GoldenArguments;
using testing::GoldenRoot;
using testing::ReadFile;
using testing::RunTool;
using testing::Split;
using testing::ToolRun;

// x, rate and time must be equal; the smoothed rate to 1e-12 relative.
void ExpectSeriesMatch(const std::string& actual, const std::string& expected) {
  // Header line must match exactly; in every later line the first five columns are compared as
  // text and only the sixth, the smoothed rate, is parsed. An expected 2.0 accepts anything within
  // 2e-12, while an expected 0 leaves no tolerance, so the actual value must then be exactly 0.
  const auto a = Split(actual, '\n');
  const auto e = Split(expected, '\n');
  // Equal line counts are asserted first so that a[i] is never read past the end of the actual
  // lines.
  ASSERT_EQ(a.size(), e.size());
  ASSERT_EQ(a[0], e[0]);
  for (std::size_t i = 1; i < e.size(); ++i) {
    if (e[i].empty()) {  // after the last line break
      ASSERT_EQ(a[i], "");
      continue;
    }
    const auto ac = Split(a[i], ',');
    const auto ec = Split(e[i], ',');
    // Only the actual line's column count is checked; the reference line is assumed to have six
    // columns as well.
    ASSERT_EQ(ac.size(), 6u) << a[i];
    for (int c = 0; c < 5; ++c) ASSERT_EQ(ac[c], ec[c]) << "line " << i + 1;
    const double as = std::stod(ac[5]);
    const double es = std::stod(ec[5]);
    ASSERT_LE(std::abs(as - es), 1e-12 * std::abs(es)) << "line " << i + 1;
  }
}

// Each parameter names a reference folder under GoldenRoot. Slots() lists the slots from 1 to 8
// that have a slotK.png there, in ascending order, so a folder without pictures compares none.
class Golden : public ::testing::TestWithParam<const char*> {
 protected:
  void ExpectReferenceResults(int threads) const;
  fs::path Dir() const { return GoldenRoot / GetParam(); }
  std::vector<int> Slots() const {
    std::vector<int> slots;
    for (int k = 1; k <= 8; ++k) {
      if (fs::exists(Dir() / ("slot" + std::to_string(k) + ".png"))) slots.push_back(k);
    }
    return slots;
  }
};

TEST_P(Golden, CoreGivesTheReferenceResultsOnAnyNumberOfThreads) {
  // One, two and three threads must all give the same table, series and pictures.
  for (int threads : {1, 2, 3}) {
    SCOPED_TRACE(::testing::Message() << threads << " threads");
    ExpectReferenceResults(threads);
  }
}

// The core's table, series and pictures against the reference.
void Golden::ExpectReferenceResults(int threads) const {
  std::vector<std::string> words = GoldenArguments(Dir());
  // The views point into words, which must stay alive until parsing is done.
  std::vector<std::string_view> args(words.begin(), words.end());
  ParseResult parsed = ParseArguments(args);
  ASSERT_TRUE(parsed.options) << parsed.error;
  // Set after parsing, so the threads argument, if any, in the reference arguments is overridden
  // here.
  parsed.options->threads = threads;
  auto batch = std::make_unique<Batch>();
  std::string error;
  ASSERT_TRUE(batch->Run(*parsed.options, error)) << error;
  std::ostringstream table;
  batch->WriteTable(table);
  EXPECT_EQ(table.str(), ReadFile(Dir() / "summary.tsv"));
  std::ostringstream series;
  batch->WriteSeries(series);
  ExpectSeriesMatch(series.str(), ReadFile(Dir() / "series.csv"));
  for (int k : Slots()) {
    const auto expected = polycryst::testing::ReadPng((Dir() / ("slot" + std::to_string(k) + ".png")).string());
    ASSERT_TRUE(expected);
    // Compares the decoded pictures with ==, not the bytes of the PNG files.
    EXPECT_TRUE(batch->SlotPicture(k) == *expected) << "slot " << k;
  }
}

TEST_P(Golden, ToolWritesTheReferenceFiles) {
  const fs::path work = FreshDirectory(GetParam());
  std::vector<std::string> args = GoldenArguments(Dir());
  // Appended after the reference arguments, so the tool runs on three threads.
  args.push_back("--threads=3");  // any number of threads gives the same files
  const ToolRun run = RunTool(work, args);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The summary table is what the tool writes to standard output.
  EXPECT_EQ(run.out, ReadFile(Dir() / "summary.tsv"));
  ExpectSeriesMatch(ReadFile(work / "series.csv"), ReadFile(Dir() / "series.csv"));
  for (int k : Slots()) {
    // The tool writes its pictures as field-slotK.png, while the reference names them slotK.png.
    const auto actual = polycryst::testing::ReadPng((work / ("field-slot" + std::to_string(k) + ".png")).string());
    const auto expected = polycryst::testing::ReadPng((Dir() / ("slot" + std::to_string(k) + ".png")).string());
    ASSERT_TRUE(actual && expected) << "slot " << k;
    EXPECT_TRUE(*actual == *expected) << "slot " << k;
  }
  // Nothing beyond the reference pictures may be written. For slots {1, 2, 3}, field-slot4.png
  // must be absent; this takes the slots to be numbered from 1 without gaps.
  EXPECT_FALSE(fs::exists(work / ("field-slot" + std::to_string(Slots().size() + 1) + ".png")));
  fs::remove_all(work);
}

// Each of these names is a folder of reference results and gives one instance of every Golden
// test.
INSTANTIATE_TEST_SUITE_P(Reference, Golden,
                         ::testing::Values("default-spherulites", "large-field-plate-on", "small-field-mixed"));

TEST(Tool, BadArgumentWritesNothing) {
  // In each case one argument cannot be accepted, while outputs are named before it or beside it.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--series", "s.csv", "--image", "p", "spherulite:0"},
        {"--series", "s.csv", "--image", "p", "spherulite:5", "--plate", "maybe"},
        {"--image", "p", "--series", "s.csv", "cylindrite:3:999"},
        {"--series", "s.csv", "--bogus"}}) {
    const fs::path work = FreshDirectory("bad");
    const ToolRun run = RunTool(work, args);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // The folder stays empty: no output is begun, even one named before the bad argument.
    EXPECT_TRUE(fs::is_empty(work)) << run.err;
    fs::remove_all(work);
  }
}

TEST(Tool, UnwritableOutputIsAFailure) {
  const fs::path work = FreshDirectory("unwritable");
  // The arguments are valid, so the status is 1, the one for a write failure, not the 2 of a bad
  // argument.
  const ToolRun series = RunTool(work, {"--field", "500", "--series", "no/such/dir/s.csv"});
  EXPECT_EQ(series.exitStatus, 1);
  EXPECT_NE(series.err.find("no/such/dir/s.csv"), std::string::npos);
  const ToolRun image = RunTool(work, {"--field", "500", "--image", "no/such/dir/p"});
  EXPECT_EQ(image.exitStatus, 1);
  // The message names the first file the prefix p gives, p-slot1.png, rather than the prefix
  // itself.
  EXPECT_NE(image.err.find("no/such/dir/p-slot1.png"), std::string::npos);
  fs::remove_all(work);
}

TEST(Tool, HelpShowsTheUsage) {
  const fs::path work = FreshDirectory("help");
  const ToolRun run = RunTool(work, {"--help"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_NE(run.out.find("spherulite:N"), std::string::npos);
  EXPECT_EQ(run.err, "");
  fs::remove_all(work);
}

// --version answers alone, whatever else the command line asks for.
TEST(Tool, VersionNamesTheProgramAndRunsNothing) {
  // In the second case --version stands among runs and outputs, yet only the version line is
  // printed and no file appears.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--version"}, {"spherulite:3", "--version", "--series", "s.csv", "--image", "p"}}) {
    const fs::path work = FreshDirectory("version");
    const ToolRun run = RunTool(work, args);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, "polycryst-batch " + std::string(Version) + "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(fs::is_empty(work)) << args.size() << " arguments";
    fs::remove_all(work);
  }
}

}  // namespace
}  // namespace polycryst::batch
