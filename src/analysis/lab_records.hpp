#pragma once
// What is written about the runs of a lab (the batch tool's RUNs and their repeats), as
// text: the CSV of every run performed, the statistics of each condition over its
// repeats (as CSV and as the table that stands in for the window's when there are
// repeats). Every front end that runs a lab writes these, so that they agree.
//
// CSV: one header row, comma-separated, no quoting (no field holds a comma), numbers
// as C writes them with 17 significant digits (they read back as the same double), a
// figure that does not exist left empty: t* and X* of a run without a rate maximum,
// t½ of a run whose X never reached 0.5, n, log K, log K at the theory's n and ND(exp)
// of a run whose fit gave no n > 0, the height of a spherulite or sporadic run, the
// nuclei of a sporadic run (born during it, they are no condition), the rate (the last
// column) of the others, the sd and the standard error of a single value. A sporadic
// run's nd is its rate per cell and time unit (rate / 10^6), which ndexp estimates.
//
// The table: tab-separated like the window's, a row per condition: its conditions as
// the window shows them, then for each figure the mean (under the figure's name), sd,
// min and max, in the window's picture for that figure (but a zero shows as 0, where
// the picture leaves it blank: a blank cell is a figure that does not exist). Tend is
// marked ">" where it is a lower bound, as the window marks a run stopped at its step
// limit: the mean and the max when any repeat stopped there, the min when all did.
// "Peaks" counts the repeats with a rate maximum, over which t* and X* are taken; t1/2
// is taken over the repeats that reached X = 0.5 (only one stopped at its step limit
// may not have); "Fits" counts those whose fit gave n > 0, over which n, log K and
// ND(exp) are taken. The table leaves out the standard errors and the log K at the
// theory's n, which the CSV holds.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/statistics.hpp"
#include "analysis/summary.hpp"
#include "sim/start.hpp"

namespace polycryst::analysis {

struct RunRecord {
  int run = 0;     // the condition's place in the lab (the RUN's on the command line), from 1
  int repeat = 0;  // from 1
  // The generator's seed at the start of this run; none for a run that continued the
  // generator of the run before it (the window's way, without repeats).
  std::optional<std::uint32_t> seed;
  sim::RunConditions conditions;
  SlotFigures figures;
  friend bool operator==(const RunRecord&, const RunRecord&) = default;
};

struct RunSummary {
  int run = 0;
  sim::RunConditions conditions;
  int repeats = 0;
  int atStepLimit = 0;  // repeats stopped at the step limit
  Spread tend, tStar, xStar, tHalf, n, logK, logKFixedN, ndExp;
};

// The records of each condition, which stand together, summarised in their order.
std::vector<RunSummary> Summarise(std::span<const RunRecord> records);

std::string RunsCsv(std::span<const RunRecord> records);
std::string StatsCsv(std::span<const RunSummary> summaries);
std::string StatsTable(std::span<const RunSummary> summaries);

}  // namespace polycryst::analysis
