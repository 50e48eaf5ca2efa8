// A lab's RUNs from a file, as a process: the same batch as the RUNs on the command
// line; a bad line stops it before anything is written. And the figures the runs CSV
// adds, recomputed from the series of the same runs.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "analysis/lab.hpp"
#include "tool_process.hpp"

namespace polycryst::batch {
namespace {

using testing::FreshDirectory;
using testing::Listing;
using testing::ReadFile;
using testing::Rows;
using testing::RunTool;
using testing::Split;
using testing::ToolRun;
namespace fs = std::filesystem;

// The README's lab, as RUNs.
const std::vector<std::string> ReadmeRuns = {"spherulite:25",    "spherulite:50",  "spherulite:100",
                                             "spherulite:200",   "spherulite:400", "cylindrite:100:10",
                                             "cylindrite:100:40"};

TEST(LabFile, GivesTheBatchOfItsRunsOnTheCommandLine) {
  const fs::path dir = FreshDirectory("lab-file");
  const std::string lab = (dir / "lab.txt").string();
  std::ofstream(lab) << analysis::DefaultLabLines();
  const std::vector<std::string> common = {"--seed",  "4294967295", "--repeat", "2",
                                           "--stats", "a.csv",      "--runs",   "b.csv"};
  struct Outputs {
    std::string out, stats, runs;
  };
  const auto batch = [&](std::vector<std::string> args, const std::string& threads, const std::string& input) {
    args.insert(args.end(), common.begin(), common.end());
    args.push_back("--threads=" + threads);
    const fs::path where = FreshDirectory("lab-file-batch");
    const ToolRun run = RunTool(where, args, {.standardInput = input});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(Listing(where), (std::vector<std::string>{"a.csv", "b.csv"}));
    Outputs b{run.out, ReadFile(where / "a.csv"), ReadFile(where / "b.csv")};
    fs::remove_all(where);
    return b;
  };
  const Outputs reference = batch(ReadmeRuns, "1", "");
  EXPECT_EQ(Rows(reference.runs, ',').size(), 14u);
  const auto expectReference = [&](const Outputs& o) {
    EXPECT_EQ(o.stats, reference.stats);
    EXPECT_EQ(o.runs, reference.runs);
    EXPECT_EQ(o.out, reference.out);
  };
  for (const char* threads : {"1", "2"}) {
    SCOPED_TRACE(threads);
    for (const auto& [args, input] : {std::pair{std::vector<std::string>{"--lab", lab}, std::string()},
                                      std::pair{std::vector<std::string>{"--lab=-"}, lab}}) {
      SCOPED_TRACE(args.back());
      expectReference(batch(args, threads, input));
    }
  }
  expectReference(batch(ReadmeRuns, "2", ""));
  fs::remove_all(dir);
}

// The lab file the README shows is the default lab, which every front end starts with.
TEST(LabFile, TheReadmesLabIsTheDefaultLab) {
  std::istringstream readme(ReadFile(fs::path(POLYCRYST_SOURCE_DIR) / "README.md"));
  std::string line;
  while (std::getline(readme, line) && line != "    $ cat lab.txt") {
  }
  std::string shown;
  while (std::getline(readme, line) && line.starts_with("    ") && !line.starts_with("    $")) {
    shown += line.substr(4) + '\n';
  }
  EXPECT_EQ(shown, analysis::DefaultLabLines());
}

// One line on standard error naming the file and the line, status 2, and no file
// written or changed.
TEST(LabFile, ABadLineIsABadArgument) {
  const fs::path dir = FreshDirectory("lab-bad-line");
  std::ofstream(dir / "lab.txt") << "# the lab\nspherulite:25\nspherulite:0 field=500\n";
  std::ofstream(dir / "a.csv") << "kept\n";
  const ToolRun run = RunTool(dir, {"--repeat", "2", "--lab", "lab.txt", "--stats", "a.csv", "--runs", "b.csv"});
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "polycryst-batch: 'lab.txt' line 3: 'spherulite:0': the number of nuclei N must be an integer from 1 to "
            "2500\n");
  EXPECT_EQ(Listing(dir), (std::vector<std::string>{"a.csv", "lab.txt"}));
  EXPECT_EQ(ReadFile(dir / "a.csv"), "kept\n");
  const ToolRun missing = RunTool(dir, {"--lab", "nothere.txt", "--stats", "a.csv"});
  EXPECT_EQ(missing.exitStatus, 2);
  EXPECT_EQ(missing.err, "polycryst-batch: --lab 'nothere.txt': No such file or directory\n");
  EXPECT_EQ(ReadFile(dir / "a.csv"), "kept\n");
  fs::remove_all(dir);
}

struct Step {
  double time, x;
};

// The steps of each slot in a series CSV, from step 0.
std::map<int, std::vector<Step>> SeriesOf(const std::string& csv) {
  std::map<int, std::vector<Step>> slots;
  for (const auto& row : Rows(csv, ',')) {
    slots[std::stoi(row.at("slot"))].push_back({std::stod(row.at("time")), std::stod(row.at("x"))});
  }
  return slots;
}

// The fit's points (log t, log(-ln(1 - X))) of the steps 1.. whose X lies in [low, high].
std::vector<std::pair<double, double>> FitPoints(const std::vector<Step>& steps, double low, double high) {
  std::vector<std::pair<double, double>> points;
  for (std::size_t i = 1; i < steps.size(); ++i) {
    if (steps[i].x < low || steps[i].x > high) continue;
    points.emplace_back(std::log10(steps[i].time), std::log10(-std::log(1 - steps[i].x)));
  }
  return points;
}

// --fit-from reaches the fit, and t½ and the log K at the theory's n are those of the
// series: for spherulites, cylindrites, and cylindrites whose X stays below 0.5.
TEST(FitFrom, TheFiguresOfTheRunsAreThoseOfTheSeries) {
  const fs::path dir = FreshDirectory("fit-from");
  const ToolRun run = RunTool(dir, {"--fit-from", "0.3", "--fit-limit=0.95", "--field", "500", "spherulite:20",
                                    "cylindrite:100:40", "cylindrite:15:10", "--series", "s.csv", "--runs", "r.csv"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const auto series = SeriesOf(ReadFile(dir / "s.csv"));
  const auto runs = Rows(ReadFile(dir / "r.csv"), ',');
  ASSERT_EQ(runs.size(), 3u);
  for (const auto& r : runs) {
    SCOPED_TRACE(r.at("mode") + " " + r.at("nuclei"));
    const std::vector<Step>& steps = series.at(std::stoi(r.at("run")));
    const auto points = FitPoints(steps, 0.3, 0.95);
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto& [x, y] : points) {
      sx += x, sy += y, sxx += x * x, sxy += x * y;
    }
    const double m = static_cast<double>(points.size());
    EXPECT_NEAR(std::stod(r.at("n")), (m * sxy - sx * sy) / (m * sxx - sx * sx), 1e-9);
    const double theoryN = r.at("mode") == "spherulite" ? 2 : 1;
    EXPECT_NEAR(std::stod(r.at("logk_fixed_n")), (sy - theoryN * sx) / m, 1e-9);
    const auto half = std::find_if(steps.begin(), steps.end(), [](const Step& s) { return s.x >= 0.5; });
    if (half == steps.end()) {
      EXPECT_EQ(r.at("thalf"), "");
      continue;
    }
    const Step& before = *(half - 1);
    EXPECT_NEAR(std::stod(r.at("thalf")),
                before.time + (0.5 - before.x) * (half->time - before.time) / (half->x - before.x), 1e-9);
  }
  EXPECT_EQ(runs[2].at("thalf"), "");  // the thin needles' X stays below 0.5 within the step limit
  fs::remove_all(dir);
}

}  // namespace
}  // namespace polycryst::batch
