#pragma once
// What the batch tool writes about its runs, as text: the CSV of every run performed,
// the statistics of each RUN over its repeats (as CSV and as the table that stands in
// for the window's when there are repeats).
//
// CSV: one header row, comma-separated, no quoting (no field holds a comma), numbers
// as C writes them with 17 significant digits (they read back as the same double), a
// figure that does not exist left empty: t* and X* of a run without a rate maximum,
// n, log K and ND(exp) of a run whose fit gave no n > 0, the height of a spherulite
// run, the sd of a single value.
//
// The table: tab-separated like the window's, a row per RUN: its conditions as the
// window shows them, then for each figure the mean (under the figure's name), sd, min
// and max, in the window's picture for that figure (but a zero shows as 0, where the
// picture leaves it blank: a blank cell is a figure that does not exist). Tend is marked ">" where it is a
// lower bound, as the window marks a run stopped at its step limit: the mean and the
// max when any repeat stopped there, the min when all did. "Peaks" counts the repeats
// with a rate maximum, over which t* and X* are taken; "Fits" those whose fit gave
// n > 0, over which n, log K and ND(exp) are taken.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/statistics.hpp"
#include "analysis/summary.hpp"
#include "batch/options.hpp"
#include "store/slots.hpp"

namespace polycryst::batch {

struct RunRecord {
  int run = 0;     // the RUN's place on the command line, from 1
  int repeat = 0;  // from 1
  // The generator's seed at the start of this run; none for a run that continued the
  // generator of the run before it (the window's way, without repeats).
  std::optional<std::uint32_t> seed;
  RunSpec conditions;
  analysis::SlotFigures figures;
};

struct RunSummary {
  int run = 0;
  RunSpec conditions;
  int repeats = 0;
  int atStepLimit = 0;  // repeats stopped at the step limit
  analysis::Spread tend, tStar, xStar, n, logK, ndExp;
};

// The records of each RUN, which stand together, summarised in the order of the RUNs.
std::vector<RunSummary> Summarise(std::span<const RunRecord> records);

std::string RunsCsv(std::span<const RunRecord> records);
std::string StatsCsv(std::span<const RunSummary> summaries);
std::string StatsTable(std::span<const RunSummary> summaries);

}  // namespace polycryst::batch
