// The teacher notes of docs/lab.md give the worksheet's answers as the program gives
// them. Each table row there is made again here from the batch tool's runs of the same
// lab, so that a change of the model or the fit that moves a figure shows here first.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/theory.hpp"
#include "batch/batch.hpp"
#include "runs/run_text.hpp"
#include "support/csv_rows.hpp"
#include "toolkit/format.hpp"

namespace polycryst::batch {
namespace {

using Row = std::map<std::string, std::string>;

std::string Worksheet() {
  std::ifstream file(std::string(POLYCRYST_SOURCE_DIR) + "/docs/lab.md", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// The batch tool's --stats or --runs for 20 repeats from seed 1, fitted over [from, to].
std::vector<Row> Lab(const std::vector<std::string>& lines, const char* output, const char* from = "0",
                     const char* to = "0.99") {
  std::vector<std::string_view> args{"--seed", "1", "--repeat", "20", "--fit-from", from, "--fit-limit", to};
  for (const std::string& line : lines) args.push_back(line);
  args.insert(args.end(), {output, "-"});
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunCommandLine(args, out, err), 0) << err.str();
  return testing::Rows(out.str(), ',');
}

std::string Fixed(double v, int places) {
  std::ostringstream s;
  s.setf(std::ios::fixed);
  s.precision(places);
  s << v;
  return s.str();
}

double Number(const Row& row, const std::string& column) { return std::stod(row.at(column)); }

double TheoryN(const std::string& line) {
  return analysis::TheoryOf(*runs::ParseRunText(line).conditions).n;
}

// The exponents, over the two fit ranges: each line's mean n and sd over its repeats,
// beside the theory's.
std::vector<std::string> ExponentRows(const std::vector<std::string>& lines, const char* from, const char* to) {
  const std::vector<Row> stats = Lab(lines, "--stats", from, to);
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    rows.push_back("| " + lines[i] + " | " + Fixed(Number(stats[i], "n_mean"), 2) + " | " +
                   Fixed(Number(stats[i], "n_sd"), 2) + " | " + Fixed(TheoryN(lines[i]), 0) + " |");
  }
  return rows;
}

// The half times against N and against I: each line's mean log10 t½ over its repeats (as the Half time plot has
// it) beside the theory's, and the least-squares slope against log10 of x (N or I).
std::vector<std::string> HalfTimeRows(const std::vector<std::string>& lines, const std::vector<double>& xs,
                                      const std::string& axis) {
  const std::vector<Row> runs = Lab(lines, "--runs");
  std::vector<double> means(lines.size(), 0.0);
  std::vector<int> counts(lines.size(), 0);
  for (const Row& r : runs) {
    const auto line = static_cast<std::size_t>(std::stoi(r.at("run")) - 1);
    means[line] += std::log10(Number(r, "thalf"));
    ++counts[line];
  }
  std::vector<std::string> rows;
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    means[i] /= counts[i];
    const double theory = std::log10(analysis::TheoryOf(*runs::ParseRunText(lines[i]).conditions).tHalf);
    rows.push_back("| " + lines[i] + " | " + Fixed(means[i], 3) + " | " + Fixed(theory, 3) + " |");
    const double x = std::log10(xs[i]);
    sx += x, sy += means[i], sxx += x * x, sxy += x * means[i];
  }
  const double m = static_cast<double>(lines.size());
  rows.push_back("| slope against " + axis + " | " + Fixed((m * sxy - sx * sy) / (m * sxx - sx * sx), 2) + " | " +
                 Fixed(-1.0 / TheoryN(lines.front()), 2) + " |");
  return rows;
}

void ExpectInWorksheet(const std::vector<std::string>& rows) {
  const std::string worksheet = Worksheet();
  ASSERT_FALSE(worksheet.empty()) << "docs/lab.md";
  for (const std::string& row : rows) EXPECT_NE(worksheet.find(row + "\n"), std::string::npos) << row;
}

const std::vector<std::string> Modes{"spherulite:100", "cylindrite:100:10", "sporadic:5"};

TEST(LabWorksheet, TheExponentsAreTheProgramsOwn) {
  ExpectInWorksheet(ExponentRows(Modes, "0", "0.99"));   // the Lab page's start-up fit range
  ExpectInWorksheet(ExponentRows(Modes, "0.03", "0.9"));  // the narrower one of the last question
}

TEST(LabWorksheet, TheHalfTimesAreTheProgramsOwn) {
  ExpectInWorksheet(HalfTimeRows({"spherulite:25", "spherulite:50", "spherulite:100", "spherulite:200",
                                  "spherulite:400"},
                                 {25, 50, 100, 200, 400}, "log10 N"));
  ExpectInWorksheet(
      HalfTimeRows({"sporadic:1", "sporadic:2", "sporadic:5", "sporadic:10", "sporadic:20"}, {1, 2, 5, 10, 20},
                   "log10 I"));
}

}  // namespace
}  // namespace polycryst::batch
