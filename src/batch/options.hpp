#pragma once
// The command line of polycryst-batch.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/start.hpp"
#include "store/slots.hpp"

namespace polycryst::batch {

// One run of the batch: the conditions in force where it stands on the command line.
using RunSpec = sim::RunConditions;

inline constexpr int MaxThreads = 256;

struct BatchOptions {
  std::vector<RunSpec> runs;  // the default batch, one spherulite:25 run, when none is given
  double fitLimit = store::DefaultFitUpperLimit;
  std::optional<std::string> seriesPath;
  std::optional<std::string> imagePrefix;
  int threads = 0;  // of the growth step; 0: the machine's cores
  bool help = false;
};

struct ParseResult {
  std::optional<BatchOptions> options;  // empty when an argument is bad
  std::string error;                    // one line naming the argument and what is allowed
};

// Checks every argument before anything runs. args excludes the program name.
ParseResult ParseArguments(std::span<const std::string_view> args);

std::string_view UsageText();

}  // namespace polycryst::batch
