#pragma once
// A run written as text, the one grammar of the batch tool's RUN arguments and of the
// lines of a lab:
//
//   spherulite:N      N nuclei, 1 to 2500
//   cylindrite:N:H    N nuclei beside needles of height H, 1 to 180
//
// N and H are integers as an entry reads them (toolkit/convert.hpp). The text gives the
// mode, the nuclei and the height of sim::RunConditions; the field and the plate are
// the front end's. The reasons are for a message that names the text before them.

#include <optional>
#include <string>
#include <string_view>

#include "sim/start.hpp"

namespace polycryst::runs {

enum class RunTextError {
  None,
  NotARun,    // neither spherulite:N nor cylindrite:N:H
  BadNuclei,  // N not an integer from 1 to 2500
  BadHeight,  // H not an integer from 1 to 180
};

struct RunTextResult {
  // The mode, nuclei and height read; the other members as given to ParseRunText.
  std::optional<sim::RunConditions> conditions;
  RunTextError error = RunTextError::None;
};

// conditions: the field and the plate the run takes.
RunTextResult ParseRunText(std::string_view text, const sim::RunConditions& conditions = {});

// "a run is spherulite:N or cylindrite:N:H", "the number of nuclei N must be ...", ...;
// empty for None.
std::string RunTextReason(RunTextError error);

// "spherulite:25", "cylindrite:100:10": what ParseRunText reads back to the same mode,
// nuclei and height.
std::string RunText(const sim::RunConditions& conditions);

}  // namespace polycryst::runs
