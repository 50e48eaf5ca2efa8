#pragma once
// The command line of polycryst-batch.

#include <cstdint>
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
inline constexpr int MaxRepeats = 1000;
inline constexpr int MaxBatchRuns = 10000;  // RUNs x repeats
// The CSV outputs take it for standard output.
inline constexpr std::string_view StandardOutput = "-";

struct BatchOptions {
  std::vector<RunSpec> runs;  // the default batch, one spherulite:25 run, when none is given
  double fitLimit = store::DefaultFitUpperLimit;
  std::uint32_t seed = 1;  // of the generator at the start of the batch; 1 as in the window
  int repeats = 1;         // 1: the window's runs, one generator continued from run to run
  std::optional<std::string> seriesPath;
  std::optional<std::string> imagePrefix;
  std::optional<std::string> statsPath;
  std::optional<std::string> runsPath;
  std::optional<std::string> plotsPrefix;
  bool plainStep = false;  // the plain growth step instead of the fast one: what a benchmark measures against
  int threads = 0;  // of the growth step, or with repeats of the runs at once; 0: the machine's cores
  bool help = false;
  bool version = false;
};

struct ParseResult {
  std::optional<BatchOptions> options;  // empty when an argument is bad
  std::string error;                    // one line naming the argument and what is allowed
};

// Checks every argument before anything runs. args excludes the program name.
ParseResult ParseArguments(std::span<const std::string_view> args);

std::string_view UsageText();
std::string VersionText();  // "polycryst-batch <version>" and a newline

// Text typed by a user, made safe to show in a one-line message on a terminal: between
// single quotes; backslash and quote escaped; control characters (C0, DEL, C1), the
// Unicode line and paragraph separators, bidirectional and zero-width format characters
// and the byte order mark written as \n, \t, \xNN or \uNNNN; bytes that are not UTF-8
// as \xNN. Text longer than MaxQuoted characters shows its beginning and its end:
// 'beginning'...'end'.
inline constexpr int MaxQuoted = 80;
std::string Quote(std::string_view text);

}  // namespace polycryst::batch
