#pragma once
// The command line of polycryst-batch.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "analysis/lab.hpp"
#include "sim/start.hpp"
#include "store/slots.hpp"
#include "toolkit/quote.hpp"

namespace polycryst::batch {

// One run of the batch: the conditions in force where it stands on the command line.
using RunSpec = sim::RunConditions;

inline constexpr int MaxThreads = 256;
inline constexpr int MaxRepeats = analysis::MaxLabRepeats;
inline constexpr int MaxBatchRuns = 10000;  // RUNs x repeats
// The CSV outputs take it for standard output, --lab for standard input.
inline constexpr std::string_view StandardOutput = "-";
inline constexpr std::string_view StandardInput = "-";
// A lab file is a few lines per condition: anything larger is not one. Notes for the
// report are held to the same size.
inline constexpr std::size_t MaxLabFileBytes = 1 << 20;

struct BatchOptions {
  std::vector<RunSpec> runs;  // the default batch, one spherulite:25 run, when none is given
  // The fit takes the steps whose X lies in [fitFrom, fitLimit].
  double fitFrom = analysis::DefaultFitFrom;
  double fitLimit = store::DefaultFitUpperLimit;
  std::uint32_t seed = 1;  // of the generator at the start of the batch; 1 as in the window
  int repeats = 1;         // 1: the window's runs, one generator continued from run to run
  std::optional<std::string> seriesPath;
  std::optional<std::string> imagePrefix;
  std::optional<std::string> statsPath;
  std::optional<std::string> runsPath;
  std::optional<std::string> plotsPrefix;
  std::optional<std::string> reportPath;
  std::optional<std::string> student;  // for the report
  std::optional<std::string> notes;    // the text of --notes
  bool noTheory = false;               // the report without the theory
  // The RUNs as the lines of a lab, for the report: the text of the --lab file when one
  // file gave them all, else each RUN's text on a line of its own (analysis/lab.hpp).
  std::string labLines;
  std::vector<std::string> verifyPaths;  // the reports to check, instead of a batch
  bool plainStep = false;  // the plain growth step instead of the fast one: what a benchmark measures against
  int threads = 0;  // of the growth step, or with repeats of the runs at once; 0: the machine's cores
  bool help = false;
  bool version = false;
};

// One option of the command line. --help, the messages about bad values and the checks
// of the manual and the shell completion all read this table.
struct OptionSpec {
  // How the value is read.
  enum class Kind {
    Flag,    // takes no value
    Whole,   // an integer from low to high
    Real,    // a number from low to high
    Choice,  // one of choices: as written, or the same whole number
    File,    // a file name; - is standard output
    Prefix,  // the start of file names, never standard output
    Lab,     // a file of lab lines (analysis/lab.hpp), each a run; - is standard input
    Text,    // any text, kept as given
    Notes,   // a text file, read before anything runs and kept; - is standard input
    Files,   // file names: the value and every argument after it
  };
  // A value the option takes, as written, and what it stands for.
  struct Choice {
    std::string_view text;
    int value;
  };
  // Where the value goes: a field of the options, or of the conditions of the runs after
  // the option.
  using Target =
      std::variant<bool BatchOptions::*, int BatchOptions::*, std::uint32_t BatchOptions::*, double BatchOptions::*,
                   std::optional<std::string> BatchOptions::*, int RunSpec::*, sim::Plate RunSpec::*>;

  std::string_view name{};   // --field
  std::string_view alias{};  // -h, or empty
  Kind kind = Kind::Flag;
  std::string_view valueName{};  // X, FILE, ...: what --help shows after the name; a choice shows its choices
  double low = 0.0, high = 0.0;  // of Whole and Real; every whole number here is exact in a double
  std::span<const Choice> choices{};
  Target target{};               // none for Lab, whose runs join the RUNs, nor for Files
  std::string_view help{};       // its lines in --help; {range} stands for RangeText()
  std::string_view complaint{};  // the message about a bad value, after the value; {range} as in help

  // What --help shows after the name: "500|1000|2000", "FILE", or nothing for a flag.
  std::string ValueText() const;
  // "1 to 256", "0.9 to 0.99999", "500, 1000 or 2000"; empty for the others.
  std::string RangeText() const;
};

// The options in the order --help lists them.
std::span<const OptionSpec> OptionTable();

struct ParseResult {
  std::optional<BatchOptions> options;  // empty when an argument is bad
  std::string error;                    // one line naming the argument and what is allowed
};

// The text of a --lab file, or of standard input for "-"; false with the reason why not.
using LabReader = std::function<bool(std::string_view path, std::string& text, std::string& error)>;
bool ReadLabFile(std::string_view path, std::string& text, std::string& error);
// The same for the --notes file.
bool ReadNotesFile(std::string_view path, std::string& text, std::string& error);

// Checks every argument before anything runs; reads the --lab files. args excludes the
// program name.
ParseResult ParseArguments(std::span<const std::string_view> args, const LabReader& readLab = ReadLabFile);

std::string UsageText();
std::string VersionText();  // "polycryst-batch <version>" and a newline

// Text typed by a user, made safe to show in a one-line message on a terminal.
using toolkit::MaxQuoted;
using toolkit::Quote;

}  // namespace polycryst::batch
