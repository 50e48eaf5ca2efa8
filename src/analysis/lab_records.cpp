/*
 * Turns a lab's run records into text: a CSV row for every run, a summary for each condition, and
 * those summaries as CSV and as a tab-separated table. Summarise groups consecutive records that
 * share a run number and collects each figure over the repeats that have it, so StatsCsv and
 * StatsTable only format what it gives them. The OptionalFigures table drives both the summarising
 * and the runs CSV's figure columns. AppendConditions writes the condition columns of both CSVs,
 * so their columns stay in one order.
 */
#include "analysis/lab_records.hpp"

#include <array>
#include <cstdio>
#include <string_view>

#include "sim/field.hpp"
#include "sim/nucleation.hpp"
#include "toolkit/format.hpp"

namespace polycryst::analysis {

namespace {

using toolkit::FormatPicture;
using Conditions = sim::RunConditions;

constexpr std::string_view Fixed = FigurePicture;        // Tend, t*, X*, t1/2, n, Log(K)
constexpr std::string_view Scientific = DensityPicture;  // ND(exp)

// The figures that a run may lack, each with its statistics, in the order of the files.
struct OptionalFigure {
  std::optional<double> SlotFigures::*value;
  Spread RunSummary::*spread;
};
// This order is the order of the runs CSV's columns tstar to ndexp, which RunsCsv's header spells
// out by hand, so an entry added or moved here must be matched there.
constexpr OptionalFigure OptionalFigures[] = {
    {&SlotFigures::tStar, &RunSummary::tStar}, {&SlotFigures::xStar, &RunSummary::xStar},
    {&SlotFigures::tHalf, &RunSummary::tHalf}, {&SlotFigures::n, &RunSummary::n},
    {&SlotFigures::logK, &RunSummary::logK},   {&SlotFigures::logKFixedN, &RunSummary::logKFixedN},
    {&SlotFigures::ndExp, &RunSummary::ndExp},
};

bool IsCylindrite(const Conditions& run) { return run.mode == store::SlotMode::Cylindrite; }
bool IsSporadic(const Conditions& run) { return run.mode == store::SlotMode::Sporadic; }
int Cells(const Conditions& run) { return sim::FieldCellsOf(run.fieldScale); }
// Nuclei per cell, or a sporadic run's nuclei born per cell and time unit.
double Density(const Conditions& run) {
  // A run with nuclei divides them by the field's cells: 25 nuclei in 10000 cells give 0.0025.
  return IsSporadic(run) ? run.rate / sim::RateCells : static_cast<double>(run.nuclei) / Cells(run);
}
std::string_view ModeName(const Conditions& run) {
  // Sporadic is tested first; any mode that is neither sporadic nor cylindrite is named
  // spherulite.
  return IsSporadic(run) ? "sporadic" : IsCylindrite(run) ? "cylindrite" : "spherulite";
}

// The window's picture, except that a zero, which the pictures leave blank, shows: a
// blank cell of the statistics means that the figure does not exist.
std::string Shown(std::string_view picture, double v) {
  std::string text = FormatPicture(picture, v);
  // An empty or all-blank text, which is what a zero gives, becomes " 0". Its leading blank is
  // where StatsTable's bound mark goes, and the text is never empty, so text[0] exists there.
  if (text.find_first_not_of(' ') == std::string::npos) text = " 0";
  return text;
}

std::string Number(double v) {
  char text[32];
  // Seventeen significant digits are enough for any double to read back as the same value.
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

std::string Number(const std::optional<double>& v) { return v ? Number(*v) : std::string(); }

// The conditions' columns of both CSV files; a sporadic run's rate has a column of its
// own at the end, where it does not move the others.
void AppendConditions(std::string& line, const Conditions& run) {
  // Five columns: mode, nuclei (blank for sporadic), height (blank unless cylindrite), field size
  // and plate, with no comma before the first or after the last, which the callers write.
  line += std::string(ModeName(run)) + ',';
  line += (IsSporadic(run) ? std::string() : std::to_string(run.nuclei)) + ',';
  line += (IsCylindrite(run) ? std::to_string(run.height) : std::string()) + ',';
  line += std::to_string(sim::FieldSizeOf(run.fieldScale)) + ',';
  line += run.plate == sim::Plate::On ? "on" : "off";
}

std::string RateColumn(const Conditions& run) { return IsSporadic(run) ? Number(run.rate) : std::string(); }

// name_mean,name_sd,name_se,name_min,name_max
void AppendSpreadHeader(std::string& line, std::string_view name) {
  for (std::string_view part : {"_mean", "_sd", "_se", "_min", "_max"}) {
    line += ',';
    line += name;
    line += part;
  }
}

void AppendSpread(std::string& line, const Spread& s) {
  // A figure that no repeat has still takes its five fields, so the columns after it stay in
  // place.
  if (s.count == 0) {
    line += ",,,,,";
    return;
  }
  // sd and se are optional and come out blank for a single value, while mean, min and max always
  // exist once count > 0.
  line += ',' + Number(s.mean) + ',' + Number(s.sd) + ',' + Number(s.se) + ',' + Number(s.min) + ',' + Number(s.max);
}

}  // namespace

// Records of one run must stand next to each other: a run number that comes back after another
// starts a second summary. An empty span gives no summaries.
std::vector<RunSummary> Summarise(std::span<const RunRecord> records) {
  std::vector<RunSummary> summaries;
  for (std::size_t first = 0; first < records.size();) {
    std::size_t end = first;
    while (end < records.size() && records[end].run == records[first].run) ++end;
    RunSummary s;
    s.run = records[first].run;
    s.conditions = records[first].conditions;
    s.repeats = static_cast<int>(end - first);
    std::vector<double> tends;
    std::array<std::vector<double>, std::size(OptionalFigures)> values;
    for (std::size_t i = first; i < end; ++i) {
      const SlotFigures& f = records[i].figures;
      tends.push_back(f.tend);
      if (f.atStepLimit) ++s.atStepLimit;
      for (std::size_t v = 0; v < std::size(OptionalFigures); ++v) {
        // Only the figures a repeat has are collected, so each Spread counts its own repeats: of
        // three repeats with two rate maxima, tStar counts 2 while tend counts 3.
        if (const auto& value = f.*OptionalFigures[v].value) values[v].push_back(*value);
      }
    }
    s.tend = Describe(tends);
    for (std::size_t v = 0; v < std::size(OptionalFigures); ++v) s.*OptionalFigures[v].spread = Describe(values[v]);
    summaries.push_back(s);
    first = end;
  }
  return summaries;
}

std::string RunsCsv(std::span<const RunRecord> records) {
  std::string csv =
      "run,repeat,seed,mode,nuclei,height,field,plate,cells,nd,tend,at_step_limit,tstar,xstar,thalf,n,logk,"
      "logk_fixed_n,ndexp,rate\n";
  for (const RunRecord& r : records) {
    const SlotFigures& f = r.figures;
    // Twenty fields per row, in the header's order: run, repeat, seed (blank when none), the five
    // conditions, cells, nd, tend, at_step_limit, the seven optional figures and rate.
    csv += std::to_string(r.run) + ',' + std::to_string(r.repeat) + ',';
    csv += (r.seed ? std::to_string(*r.seed) : std::string()) + ',';
    AppendConditions(csv, r.conditions);
    csv += ',' + std::to_string(Cells(r.conditions)) + ',' + Number(Density(r.conditions));
    csv += ',' + Number(f.tend) + ',' + (f.atStepLimit ? "1" : "0");
    for (const OptionalFigure& figure : OptionalFigures) csv += ',' + Number(f.*figure.value);
    csv += ',' + RateColumn(r.conditions) + '\n';
  }
  return csv;
}

// Fifty-one columns: run, the five conditions and repeats, then each figure's five spread columns,
// with the counts peaks and fits placed before the figures taken over them.
std::string StatsCsv(std::span<const RunSummary> summaries) {
  std::string csv = "run,mode,nuclei,height,field,plate,repeats";
  AppendSpreadHeader(csv, "tend");
  csv += ",at_step_limit,peaks";
  AppendSpreadHeader(csv, "tstar");
  AppendSpreadHeader(csv, "xstar");
  AppendSpreadHeader(csv, "thalf");
  csv += ",fits";
  AppendSpreadHeader(csv, "n");
  AppendSpreadHeader(csv, "logk");
  AppendSpreadHeader(csv, "logk_fixed_n");
  AppendSpreadHeader(csv, "ndexp");
  csv += ",rate\n";
  for (const RunSummary& s : summaries) {
    csv += std::to_string(s.run) + ',';
    AppendConditions(csv, s.conditions);
    csv += ',' + std::to_string(s.repeats);
    AppendSpread(csv, s.tend);
    // Peaks is tStar's count, the repeats that had a rate maximum.
    csv += ',' + std::to_string(s.atStepLimit) + ',' + std::to_string(s.tStar.count);
    AppendSpread(csv, s.tStar);
    AppendSpread(csv, s.xStar);
    AppendSpread(csv, s.tHalf);
    // Fits is n's count, the repeats whose fit gave an n.
    csv += ',' + std::to_string(s.n.count);
    AppendSpread(csv, s.n);
    AppendSpread(csv, s.logK);
    AppendSpread(csv, s.logKFixedN);
    AppendSpread(csv, s.ndExp);
    csv += ',' + RateColumn(s.conditions) + '\n';
  }
  return csv;
}

std::string StatsTable(std::span<const RunSummary> summaries) {
  std::vector<std::string> header = {"Nr", "Field", "Mode", "Nuclei", "Ht", "ND", "Plate", "Repeats"};
  const auto figureHeader = [&](std::string_view name) {
    for (std::string_view h : {name, std::string_view("sd"), std::string_view("min"), std::string_view("max")}) {
      header.emplace_back(h);
    }
  };
  figureHeader("Tend");
  header.emplace_back("Peaks");
  figureHeader("t*");
  figureHeader("X*");
  figureHeader("t1/2");
  header.emplace_back("Fits");
  figureHeader("n");
  figureHeader("Log(K)");
  figureHeader("ND(exp)");

  std::string table;
  const auto appendRow = [&](const std::vector<std::string>& cells) {
    for (std::size_t c = 0; c < cells.size(); ++c) {
      if (c != 0) table += '\t';
      table += cells[c];
    }
    table += '\n';
  };
  appendRow(header);
  for (const RunSummary& s : summaries) {
    const Conditions& run = s.conditions;
    std::vector<std::string> row = {std::to_string(s.run)};
    const auto conditions =
        ConditionsText(Cells(run), run.mode, run.nuclei, IsCylindrite(run) ? run.height : 0, run.rate);
    row.insert(row.end(), conditions.begin(), conditions.end());
    row.push_back(run.plate == sim::Plate::On ? "on" : "off");
    row.push_back(std::to_string(s.repeats));
    // mean, sd, min, max; bound: the picture of the mean, min and max when they are
    // lower bounds (Tend only).
    const auto appendSpread = [&](const Spread& sp, std::string_view picture, bool meanBound, bool minBound) {
      if (sp.count == 0) {
        row.insert(row.end(), 4, std::string());
        return;
      }
      const auto marked = [&](double v, bool bound) {
        std::string text = Shown(picture, v);
        // Only a text that begins with a blank takes the mark, so a value that fills the picture's
        // whole width shows unmarked.
        if (bound && text[0] == ' ') text[0] = '>';
        return text;
      };
      row.push_back(marked(sp.mean, meanBound));
      row.push_back(sp.sd ? Shown(picture, *sp.sd) : std::string());
      row.push_back(marked(sp.min, minBound));
      // The max is marked with the mean's flag: once any repeat stopped at the step limit, the
      // largest Tend is a lower bound too.
      row.push_back(marked(sp.max, meanBound));
    };
    // With 3 repeats of which 1 stopped at the step limit, the mean and max show '>' and the min
    // does not; with all 3 stopped, the min does as well.
    appendSpread(s.tend, Fixed, s.atStepLimit > 0, s.atStepLimit == s.repeats);
    row.push_back(std::to_string(s.tStar.count));
    appendSpread(s.tStar, Fixed, false, false);
    appendSpread(s.xStar, Fixed, false, false);
    appendSpread(s.tHalf, Fixed, false, false);
    row.push_back(std::to_string(s.n.count));
    appendSpread(s.n, Fixed, false, false);
    appendSpread(s.logK, Fixed, false, false);
    appendSpread(s.ndExp, Scientific, false, false);
    appendRow(row);
  }
  return table;
}

}  // namespace polycryst::analysis
