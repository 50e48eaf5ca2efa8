#pragma once
// A run written as text, the one grammar of the batch tool's RUN arguments and of the
// lines of a lab:
//
//   spherulite:N      N nuclei, 1 to 2500
//   cylindrite:N:H    N nuclei beside needles of height H, 1 to 180
//   sporadic:I        nuclei born during the run, I per 10^6 cells per time unit, 0.1 to 100
//
// N and H are integers, I a number, as an entry reads them (toolkit/convert.hpp). The
// text gives the mode, the nuclei, the height and the rate of sim::RunConditions (a
// sporadic run has no nuclei nor height, the others no rate: 0); the field and the
// plate are the front end's. The reasons are for a message that names the text before them.

#include <optional>
#include <string>
#include <string_view>

#include "sim/start.hpp"

namespace polycryst::runs {

enum class RunTextError {
  None,
  NotARun,    // not spherulite:N, cylindrite:N:H nor sporadic:I
  BadNuclei,  // N not an integer from 1 to 2500
  BadHeight,  // H not an integer from 1 to 180
  BadRate,    // I not a number from 0.1 to 100
};

struct RunTextResult {
  // The mode, nuclei and height read; the other members as given to ParseRunText.
  std::optional<sim::RunConditions> conditions;
  RunTextError error = RunTextError::None;
};

// conditions: the field and the plate the run takes.
RunTextResult ParseRunText(std::string_view text, const sim::RunConditions& conditions = {});

// "a run is spherulite:N, cylindrite:N:H or sporadic:I", "the number of nuclei N must be ...", ...;
// empty for None.
std::string RunTextReason(RunTextError error);

// "spherulite:25", "cylindrite:100:10", "sporadic:2.5": what ParseRunText reads back to
// the same mode, nuclei, height and rate.
std::string RunText(const sim::RunConditions& conditions);

}  // namespace polycryst::runs
