#pragma once
// A lab: conditions, each run a number of times from seeds in a row, and the figures of
// every run, the same in the window, the page and the batch tool.
//
// The conditions are written one per line:
//
//   # the lab of the README
//   spherulite:25                 a run (runs/run_text.hpp) in the field of 1000
//   cylindrite:100:10 field=500   ... in another field: field=500|1000|2000
//
// Words are separated by blanks or tabs; a blank line and everything from '#' on is
// ignored, and so is a byte order mark at the start. A line holds one run and at most
// one field=; lines end in a line feed, with or without a carriage return.
//
// The runs of a lab are jobs 0 .. LabJobCount - 1: job j is repeat i (from 1) of the
// line at index l, j = l * repeats + (i - 1), a run of its own in a freshly started
// experiment whose generator is seeded with seed + i - 1 (modulo 2^32). A job's record
// depends on nothing else, so that jobs run on any threads or workers, in any order,
// give the same records, which stand in job order.

#include <atomic>
#include <functional>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/lab_records.hpp"
#include "runs/experiment.hpp"
#include "sim/start.hpp"
#include "store/slots.hpp"

namespace polycryst::analysis {

inline constexpr int DefaultLabFieldSize = 1000;
inline constexpr int MinLabRepeats = 1;
inline constexpr int MaxLabRepeats = 1000;
inline constexpr int DefaultLabRepeats = 20;
inline constexpr std::uint32_t DefaultLabSeed = 1;  // the window's
// The fit takes the steps whose X lies in [fitFrom, fitLimit].
inline constexpr double MinFitFrom = 0.0;
inline constexpr double MaxFitFrom = 0.5;
inline constexpr double DefaultFitFrom = 0.0;
inline constexpr double MinFitLimit = store::MinFitUpperLimit;
inline constexpr double MaxFitLimit = store::MaxFitUpperLimit;
inline constexpr double DefaultFitLimit = store::DefaultFitUpperLimit;

struct LabLine {
  sim::RunConditions conditions;  // the run and its field; the plate off
  int lineNumber = 0;             // in the text, from 1; 0 for a condition that came from no text
};

struct LabParseError {
  int lineNumber = 0;  // of the first bad line; 0 when the text as a whole is at fault
  std::string reason;  // one line, the words of the text quoted (toolkit/quote.hpp)
  // "line 3: 'spherulite:0': the number of nuclei N must be an integer from 1 to 2500"
  std::string Message() const;
};

struct LabParseResult {
  std::vector<LabLine> lines;          // empty when there is an error
  std::optional<LabParseError> error;  // a text without a run is one too
};

LabParseResult ParseLabLines(std::string_view text);

// Lines that came from no text, written as a lab's lines: each run's text
// (runs/run_text.hpp), with field= where the field is not DefaultLabFieldSize, one per
// line; ParseLabLines reads them back as they are, the plate aside.
std::string LabLinesText(std::span<const sim::RunConditions> lines);

// The lab of the README: five numbers of spherulite nuclei and cylindrites of two
// heights, below a comment line that says what a line holds.
std::string_view DefaultLabLines();

struct LabSetup {
  std::vector<LabLine> lines;
  int repeats = DefaultLabRepeats;  // MinLabRepeats .. MaxLabRepeats
  std::uint32_t seed = DefaultLabSeed;
  double fitFrom = DefaultFitFrom;    // MinFitFrom .. MaxFitFrom
  double fitLimit = DefaultFitLimit;  // MinFitLimit .. MaxFitLimit
};

int LabJobCount(const LabSetup& setup);

struct LabJobResult {
  sim::StartResult start = sim::StartResult::Accepted;  // else the line's conditions were refused: no record
  bool cancelled = false;                                // stopped before its end: no record
  RunRecord record;
};

// Job `job` (0 .. LabJobCount - 1) of the lab, on an experiment of the caller's, which
// it starts up afresh; its threads and step (UsePlainStep) change nothing of the
// record. Afterwards the experiment's slot 1 holds the run.
// With cancel, the run ends at the first growth step after *cancel became true.
// progress, if given, hears how far the job has come (LabJobPermille) as that changes.
LabJobResult RunLabJob(runs::Experiment& experiment, const LabSetup& setup, int job,
                       const std::atomic<bool>* cancel = nullptr, const std::function<void(int)>& progress = {});

// The same a piece at a time, for a caller that must not wait for a whole job: StartLabJob
// starts it (a refused start is in the result), then StepLabJob grows it while keepGoing()
// says so, and says whether it ended; the result's record is complete once it has.
LabJobResult StartLabJob(runs::Experiment& experiment, const LabSetup& setup, int job);
bool StepLabJob(runs::Experiment& experiment, LabJobResult& result, const std::function<bool()>& keepGoing);
// How far the experiment's job has come, 0 to 1000: its crystallinity, or its steps out of
// the step limit where a run that will not fill its field is further by those.
int LabJobPermille(const runs::Experiment& experiment);

}  // namespace polycryst::analysis
