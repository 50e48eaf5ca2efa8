/*
 * Turns the command line into BatchOptions, checking every argument before anything runs, and
 * builds --help from the same option table. ParseArguments walks the arguments in order: options
 * are looked up in Table, their values checked by Apply and written by Store through each entry's
 * member pointer, and any other argument is read as a RUN under the conditions in force at that
 * point. --lab and --notes read their files through ReadSmallFile, and only one of them may take
 * standard input. Once all arguments are in, CheckBatch and CheckReport judge the batch as a
 * whole.
 */
#include "batch/options.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <type_traits>

#include "runs/run_text.hpp"
#include "toolkit/convert.hpp"
#include "toolkit/format.hpp"
#include "version.hpp"

namespace polycryst::batch {

namespace {

using Kind = OptionSpec::Kind;

// Each written size maps to the value stored in RunSpec::fieldScale: --field 2000 stores 4, not
// 2000.
constexpr OptionSpec::Choice FieldSizes[] = {{"500", 1}, {"1000", 2}, {"2000", 4}};  // the field scales
// The plate is held as an int here, and Store casts it back to sim::Plate.
constexpr OptionSpec::Choice Plates[] = {{"off", static_cast<int>(sim::Plate::Off)},
                                         {"on", static_cast<int>(sim::Plate::On)}};

// Entries without a kind are flags. Lab, Notes and Files are read by ParseArguments itself, so
// Store never writes through their target. {range} in help and complaint is filled from
// RangeText(), so the limits shown are the ones checked.
constexpr OptionSpec Table[] = {
    {.name = "--lab",
     .kind = Kind::Lab,
     .valueName = "FILE",
     .help = "RUNs from FILE (- is standard input), one per line, each in its own field:\n"
             "field=500|1000|2000 beside it, default 1000; a # starts a comment"},
    {.name = "--field",
     .kind = Kind::Choice,
     .choices = FieldSizes,
     .target = &RunSpec::fieldScale,
     .help = "field size for the runs after it (default 1000)",
     .complaint = "the field size must be {range}"},
    {.name = "--plate",
     .kind = Kind::Choice,
     .choices = Plates,
     .target = &RunSpec::plate,
     .help = "retardation plate for the runs after it (default off)",
     .complaint = "the retardation plate must be {range}"},
    {.name = "--fit-from",
     .kind = Kind::Real,
     .valueName = "X",
     .low = analysis::MinFitFrom,
     .high = analysis::MaxFitFrom,
     .target = &BatchOptions::fitFrom,
     .help = "lower X limit of the Avrami fit, {range} (default 0)",
     .complaint = "the fit's lower limit must be a number from {range}"},
    {.name = "--fit-limit",
     .kind = Kind::Real,
     .valueName = "X",
     .low = store::MinFitUpperLimit,
     .high = store::MaxFitUpperLimit,
     .target = &BatchOptions::fitLimit,
     .help = "upper X limit of the Avrami fit, {range} (default 0.99)",
     .complaint = "the fit limit must be a number from {range}"},
    {.name = "--seed",
     .kind = Kind::Whole,
     .valueName = "S",
     .low = 0,
     .high = std::numeric_limits<std::uint32_t>::max(),
     .target = &BatchOptions::seed,
     .help = "the generator's seed at the start, {range} (default 1, the window's)",
     .complaint = "the seed must be an integer from {range}"},
    {.name = "--repeat",
     .kind = Kind::Whole,
     .valueName = "R",
     .low = 1,
     .high = MaxRepeats,
     .target = &BatchOptions::repeats,
     .help = "every RUN performed R times, {range} (default 1): repeat i starts from\n"
             "seed S + i - 1, and the table has one row of statistics per RUN",
     .complaint = "the number of repeats must be {range}"},
    {.name = "--stats",
     .kind = Kind::File,
     .valueName = "FILE",
     .target = &BatchOptions::statsPath,
     .help = "per RUN, mean, sd, se, min and max of each figure over its repeats, as CSV"},
    {.name = "--runs",
     .kind = Kind::File,
     .valueName = "FILE",
     .target = &BatchOptions::runsPath,
     .help = "every run performed, as CSV: run, repeat, seed, conditions, figures"},
    {.name = "--series",
     .kind = Kind::File,
     .valueName = "FILE",
     .target = &BatchOptions::seriesPath,
     .help = "every slot's steps 0..SlotSteps as CSV with the header\n"
             "slot,step,time,x,rate,rate_smooth (doubles with 17 significant digits)"},
    {.name = "--image",
     .kind = Kind::Prefix,
     .valueName = "PREFIX",
     .target = &BatchOptions::imagePrefix,
     .help = "the field picture after each run, as PREFIX-slotK.png (500 x 500 RGB)"},
    {.name = "--plots",
     .kind = Kind::Prefix,
     .valueName = "PREFIX",
     .target = &BatchOptions::plotsPrefix,
     .help = "the Avrami plot and the X and dX/dt plot with fitted lines and legend,\n"
             "as PREFIX-avrami.svg and PREFIX-rate.svg"},
    {.name = "--report",
     .kind = Kind::File,
     .valueName = "FILE",
     .target = &BatchOptions::reportPath,
     .help = "the lab's report to hand in, one HTML file (needs --repeat): the lab, its\n"
             "statistics, theory, plots, pictures and runs, with their data for --verify"},
    {.name = "--student",
     .kind = Kind::Text,
     .valueName = "TEXT",
     .target = &BatchOptions::student,
     .help = "the student's name or ID in the report"},
    {.name = "--notes",
     .kind = Kind::Notes,
     .valueName = "FILE",
     .target = &BatchOptions::notes,
     .help = "the student's notes in the report, from FILE (- is standard input)"},
    {.name = "--no-theory", .target = &BatchOptions::noTheory, .help = "the report without the theory"},
    {.name = "--verify",
     .kind = Kind::Files,
     .valueName = "REPORT...",
     .help = "instead of a batch, every argument after it a report to check: its lab run\n"
             "again, one CSV row per REPORT on standard output, genuine or the first\n"
             "figure that differs; exit status 1 unless all are genuine"},
    {.name = "--threads",
     .kind = Kind::Whole,
     .valueName = "N",
     .low = 1,
     .high = MaxThreads,
     .target = &BatchOptions::threads,
     .help = "threads, {range} (default: the machine's cores): of the growth step, or\n"
             "with --repeat, runs performed at once; the results are the same for every N",
     .complaint = "the number of threads must be {range}"},
    {.name = "--help", .alias = "-h", .target = &BatchOptions::help, .help = "this text"},
    {.name = "--version", .target = &BatchOptions::version, .help = "the program's name and version"},
};

// Where --help's descriptions start: after the two blanks of the indent and the names.
constexpr std::size_t HelpColumn = 25;

// Only the first {range} is replaced, and text without one comes back unchanged: "the field size
// must be {range}" for --field becomes "the field size must be 500, 1000 or 2000".
std::string Filled(std::string_view text, std::string_view range) {
  std::string filled(text);
  constexpr std::string_view Slot = "{range}";
  if (const auto at = filled.find(Slot); at != std::string::npos) filled.replace(at, Slot.size(), range);
  return filled;
}

// One entry of --help: its head ("--field 500|1000|2000") and beside it the lines of its
// description.
void AppendEntry(std::string& text, std::string_view head, std::string_view description) {
  text += "  ";
  text += head;
  constexpr std::size_t HeadWidth = HelpColumn - 2;
  // Two blanks of indent plus HeadWidth (23) put the description at HelpColumn: the 21-character
  // head "--field 500|1000|2000" gets 2 blanks. A longer head also gets 2, so only its first line
  // starts past the column.
  text.append(head.size() + 2 <= HeadWidth ? HeadWidth - head.size() : 2, ' ');
  std::size_t start = 0;
  // Each newline in the description starts a line indented HelpColumn blanks; the last piece has
  // no newline, and npos as the length takes the rest of the text.
  while (true) {
    const std::size_t end = description.find('\n', start);
    text.append(description.substr(start, end == std::string_view::npos ? end : end - start));
    text += '\n';
    if (end == std::string_view::npos) break;
    text.append(HelpColumn, ' ');
    start = end + 1;
  }
}

// Every whole number of the command line lies in 0 .. 2^32 - 1.
std::optional<std::uint32_t> WholeIn(std::string_view text, double low, double high) {
  // Empty when ParseUnsigned gives nothing or the value lies outside low..high; the comparison is
  // made in double, where the table's whole bounds are exact.
  const auto v = toolkit::ParseUnsigned(text);
  if (!v || *v < low || *v > high) return std::nullopt;
  return *v;
}

// What the command line has read so far: the options, and the conditions of the next RUN.
struct CommandLine {
  BatchOptions options;
  // Copied into each RUN as it is read, so --field and --plate reach only the RUNs after them; it
  // is also the batch's one run when no RUN is given.
  RunSpec conditions;
  int labFiles = 0;                            // --lab options read
  bool runArguments = false;                   // a RUN given as an argument of its own
  std::string labText;                         // of the last --lab file
  std::optional<std::string> standardInputBy;  // the option that read it
  // The first argument that --verify has no place beside, named for a message.
  std::optional<std::string> besideVerify;
};

// A value as read: a number (of Whole, Real, Choice and Flag), or text (File, Prefix).
struct Value {
  double number = 0.0;
  std::string_view text{};
};

// The overloads pick the struct by the member pointer's class: a BatchOptions member changes the
// batch, a RunSpec member the conditions of the RUNs still to come.
template <class T>
T& FieldOf(CommandLine& line, T BatchOptions::*member) {
  return line.options.*member;
}

template <class T>
T& FieldOf(CommandLine& line, T RunSpec::*member) {
  return line.conditions.*member;
}

// The value into its field, as the field's type.
void Store(CommandLine& line, const OptionSpec::Target& target, const Value& value) {
  std::visit(
      [&](auto member) {
        auto& field = FieldOf(line, member);
        using Field = std::remove_reference_t<decltype(field)>;
        if constexpr (std::is_same_v<Field, std::optional<std::string>>) {
          field = std::string(value.text);
        } else if constexpr (std::is_same_v<Field, double>) {
          field = value.number;
        } else {
          // bool, int, std::uint32_t and sim::Plate. An enum cannot be cast straight from a
          // double, so the number passes through std::int64_t, which holds the seed's largest
          // value exactly; a flag's 1.0 becomes true.
          field = static_cast<Field>(static_cast<std::int64_t>(value.number));
        }
      },
      target);
}

// Reads an option's value into the command line; returns what is wrong with it, if
// anything.
std::optional<std::string> Apply(const OptionSpec& option, std::string_view text, CommandLine& line) {
  const auto bad = [&] {
    return std::string(option.name) + " " + Quote(text) + ": " + Filled(option.complaint, option.RangeText());
  };
  Value value{.text = text};
  switch (option.kind) {
    case Kind::Flag:
      value.number = 1.0;
      break;
    case Kind::Whole: {
      const auto whole = WholeIn(text, option.low, option.high);
      if (!whole) return bad();
      value.number = *whole;
      break;
    }
    case Kind::Real: {
      const auto real = toolkit::ParseReal(text);
      // NaN compares false with both bounds, so without the isfinite test it would pass the range
      // check.
      if (!real || !std::isfinite(*real) || *real < option.low || *real > option.high) return bad();
      value.number = *real;
      break;
    }
    case Kind::Choice: {
      const auto whole = toolkit::ParseInteger(text);
      const auto chosen = std::find_if(option.choices.begin(), option.choices.end(), [&](const auto& choice) {
        // whole is compared only when the value parsed as an integer, so other text must equal a
        // choice's text exactly.
        return choice.text == text || (whole && whole == toolkit::ParseInteger(choice.text));
      });
      if (chosen == option.choices.end()) return bad();
      // The choice's value is stored, not the text: --field 1000 stores 2.
      value.number = chosen->value;
      break;
    }
    case Kind::Text:
      break;
    case Kind::File:
    case Kind::Prefix:
      if (text.empty()) return std::string(option.name) + " needs a non-empty value";
      // A prefix starts file names such as PREFIX-slotK.png, so - cannot stand for standard output
      // here as it does for a File.
      if (option.kind == Kind::Prefix && text == StandardOutput) {
        return std::string(option.name) + " -: pictures are not written to standard output; give a file prefix";
      }
      break;
    // Returning before Store keeps it from writing through a target these kinds do not use.
    case Kind::Lab:  // its runs are read by AddLabRuns
    case Kind::Notes:
    case Kind::Files:  // read by ParseArguments
      return std::nullopt;
  }
  Store(line, option.target, value);
  return std::nullopt;
}

// The flag that arg is, or the option named name that takes a value.
const OptionSpec* FindFlag(std::string_view arg) {
  for (const OptionSpec& option : Table) {
    // The alias is tested only when non-empty; otherwise an empty argument would match
    // --no-theory, the first flag without one.
    if (option.kind == Kind::Flag && (arg == option.name || (!option.alias.empty() && arg == option.alias))) {
      return &option;
    }
  }
  return nullptr;
}

const OptionSpec* FindValued(std::string_view name) {
  for (const OptionSpec& option : Table) {
    // Flags are skipped, so a flag given a value, such as --help=x, is reported as an unknown
    // option.
    if (option.kind != Kind::Flag && name == option.name) return &option;
  }
  return nullptr;
}

// A RUN, read into run, which holds the conditions in force; returns what is wrong with
// it, if anything.
std::optional<std::string> ReadRun(std::string_view arg, RunSpec& run) {
  // ParseRunText starts from the conditions in force, and run is overwritten only on success. An
  // argument that is no RUN at all is called unknown and points to --help.
  const runs::RunTextResult parsed = runs::ParseRunText(arg, run);
  if (parsed.error == runs::RunTextError::NotARun) {
    return "unknown argument " + Quote(arg) + ": " + runs::RunTextReason(parsed.error) + "; see --help";
  }
  if (!parsed.conditions) return Quote(arg) + ": " + runs::RunTextReason(parsed.error);
  run = *parsed.conditions;
  return std::nullopt;
}

std::string AtMostBatchRuns() { return "at most " + std::to_string(MaxBatchRuns) + " runs in a batch"; }

// A run joins the batch; named, as a message names it, for the checks. ninthRun: the
// name of the first run beyond the slots, if any.
std::optional<std::string> AddRun(BatchOptions& options, const RunSpec& run, const std::string& named,
                                  std::optional<std::string>& ninthRun) {
  std::vector<RunSpec>& runs = options.runs;
  // Records the first run beyond store::SlotCount; CheckBatch decides whether that is an error,
  // allowing it with --repeat above 1 and no slot output.
  if (runs.size() == static_cast<std::size_t>(store::SlotCount)) ninthRun = named;
  // More RUNs than the largest batch has runs are refused before they pile up.
  if (runs.size() == static_cast<std::size_t>(MaxBatchRuns)) return named + ": " + AtMostBatchRuns();
  runs.push_back(run);
  return std::nullopt;
}

// The runs of a lab file join the batch, each line a RUN in its own field, with the
// plate in force; the file is named in messages.
// Standard input is read once, by the first option that names it.
std::optional<std::string> TakeStandardInput(std::string_view option, std::string_view path, CommandLine& line) {
  // Only - claims standard input; a second option naming it is refused with the first one's name,
  // e.g. "--notes -: standard input is read by --lab already".
  if (path != StandardInput) return std::nullopt;
  if (line.standardInputBy) {
    return std::string(option) + " -: standard input is read by " + *line.standardInputBy + " already";
  }
  line.standardInputBy = std::string(option);
  return std::nullopt;
}

std::optional<std::string> AddLabRuns(std::string_view path, const LabReader& readLab, CommandLine& line,
                                      std::optional<std::string>& ninthRun) {
  if (path.empty()) return "--lab needs a non-empty value";
  if (auto taken = TakeStandardInput("--lab", path, line)) return taken;
  std::string text;
  std::string error;
  if (!readLab(path, text, error)) return "--lab " + Quote(path) + ": " + error;
  const std::string named = path == StandardInput ? std::string("standard input") : Quote(path);
  const analysis::LabParseResult lab = analysis::ParseLabLines(text);
  if (lab.error) {
    // A line number of 0 marks an error of the file as a whole, with no line to name.
    if (lab.error->lineNumber == 0) return named + ": " + lab.error->reason;
    return named + " " + lab.error->Message();
  }
  // Counted and kept only after the whole file parsed; labText holds just the last file, used only
  // when it is the sole source of RUNs.
  ++line.labFiles;
  line.labText = std::move(text);
  for (const analysis::LabLine& labLine : lab.lines) {
    RunSpec run = labLine.conditions;
    // The field comes from the lab line itself, but the plate from the --plate in force before
    // this --lab.
    run.plate = line.conditions.plate;
    if (auto refused = AddRun(line.options, run, named + " line " + std::to_string(labLine.lineNumber), ninthRun)) {
      return refused;
    }
  }
  return std::nullopt;
}

std::optional<std::string> ReadNotes(std::string_view path, CommandLine& line) {
  if (path.empty()) return "--notes needs a non-empty value";
  if (auto taken = TakeStandardInput("--notes", path, line)) return taken;
  std::string text;
  std::string error;
  if (!ReadNotesFile(path, text, error)) return "--notes " + Quote(path) + ": " + error;
  line.options.notes = std::move(text);
  return std::nullopt;
}

// The report's options, which need a report and a lab: repeats, and one plate (the lab's
// lines do not say it).
std::optional<std::string> CheckReport(const BatchOptions& options) {
  if (!options.reportPath) {
    if (options.student || options.notes || options.noTheory) {
      return "--student, --notes and --no-theory are for the report: give --report FILE";
    }
    return std::nullopt;
  }
  if (options.repeats < 2) return "--report needs --repeat 2 or more: a lab performs each RUN several times";
  // Every RUN is compared with the first; runs is never empty here, as ParseArguments adds the
  // default run before CheckBatch.
  for (const RunSpec& run : options.runs) {
    if (run.plate != options.runs.front().plate) return "--report: a lab's RUNs are all under one --plate";
  }
  return std::nullopt;
}

// What is wrong with the batch as a whole, if anything. ninthRun: the name of the first
// run beyond the slots, if any.
std::optional<std::string> CheckBatch(const BatchOptions& options, const std::optional<std::string>& ninthRun) {
  const std::size_t runs = options.runs.size();
  // Runs take slots when each run is its own (repeats of 1) or when an output shows one run per
  // slot; only then is a run beyond the slots an error.
  const bool slots = options.repeats == 1 || options.seriesPath || options.imagePrefix || options.plotsPrefix;
  const std::string slotCount = std::to_string(store::SlotCount);
  if (slots && ninthRun) {
    if (options.repeats == 1) return *ninthRun + ": at most " + slotCount + " runs, one per slot (more with --repeat)";
    return *ninthRun + ": --series, --image and --plots show the first repeat of each RUN in a slot: at most " +
           slotCount + " RUNs";
  }
  // AddRun already caught too many RUNs; this catches the product, e.g. 6000 RUNs with --repeat 2
  // make 12000 runs and are refused.
  const std::size_t total = runs * static_cast<std::size_t>(options.repeats);
  if (total > static_cast<std::size_t>(MaxBatchRuns)) {
    return "--repeat " + std::to_string(options.repeats) + " with " + std::to_string(runs) + " RUNs makes " +
           std::to_string(total) + " runs: " + AtMostBatchRuns();
  }
  int toStandardOutput = 0;
  // An empty optional never equals "-". Each such file takes standard output in place of the
  // table, so two would have to share it.
  for (const auto* path : {&options.seriesPath, &options.statsPath, &options.runsPath, &options.reportPath}) {
    if (*path == StandardOutput) ++toStandardOutput;
  }
  if (toStandardOutput > 1) return "only one of --series, --stats, --runs and --report can be - (standard output)";
  return CheckReport(options);
}

// Up to MaxLabFileBytes + 1 bytes of in into text: one more says that it is too large.
bool ReadLimited(std::istream& in, std::string& text) {
  // One byte past the limit is asked for, so a file of exactly MaxLabFileBytes is read whole while
  // a larger one comes back one byte too long.
  text.resize(MaxLabFileBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  // End of input sets failbit, not badbit, so a short file is a success; gcount already gave its
  // length.
  return !in.bad();
}

// A file or standard input of at most MaxLabFileBytes; tooLarge says what a larger one is not.
bool ReadSmallFile(std::string_view path, std::string& text, std::string& error, std::string_view tooLarge) {
  // Cleared so that a failure which sets no errno is reported as "read error" rather than with an
  // older code.
  errno = 0;
  bool read = false;
  if (path == StandardInput) {
    read = ReadLimited(std::cin, text);
  } else {
    std::error_code ec;
    // A directory gets its own message; if the test itself fails, ec is ignored and the open is
    // left to fail.
    if (std::filesystem::is_directory(std::filesystem::path(path), ec)) {
      error = "is a directory";
      return false;
    }
    std::ifstream in{std::string(path), std::ios::binary};
    read = in && ReadLimited(in, text);
  }
  if (!read) {
    error = errno != 0 ? std::strerror(errno) : "read error";
    return false;
  }
  if (text.size() > MaxLabFileBytes) {
    // MaxLabFileBytes >> 20 is 1, giving e.g. "larger than 1 MiB: not a lab" from ReadLabFile.
    error = "larger than " + std::to_string(MaxLabFileBytes >> 20) + " MiB: " + std::string(tooLarge);
    return false;
  }
  return true;
}

}  // namespace

std::string OptionSpec::ValueText() const {
  if (kind != Kind::Choice) return std::string(valueName);
  std::string text;
  for (const Choice& choice : choices) {
    if (!text.empty()) text += '|';
    text += choice.text;
  }
  return text;
}

std::string OptionSpec::RangeText() const {
  switch (kind) {
    case Kind::Whole:
    case Kind::Real:
      return toolkit::FormatGeneral(low) + " to " + toolkit::FormatGeneral(high);
    case Kind::Choice: {
      std::string text;
      for (std::size_t i = 0; i < choices.size(); ++i) {
        // No separator before the first choice, " or " before the last, ", " between the others:
        // two choices give "off or on".
        text += i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ";
        text += choices[i].text;
      }
      return text;
    }
    default:
      return {};
  }
}

std::span<const OptionSpec> OptionTable() { return Table; }

std::string UsageText() {
  std::string text =
      "Usage: polycryst-batch [OPTION | RUN]...\n"
      "Runs crystallisations as the window does, from program start, and prints the\n"
      "summary table (tab-separated) on standard output.\n"
      "\n";
  const std::string slots = std::to_string(store::SlotCount), nuclei = std::to_string(sim::MaxNuclei),
                    height = std::to_string(sim::MaxNeedleHeight);
  AppendEntry(text, "RUN",
              "spherulite:N, cylindrite:N:H or sporadic:I   one run into the next slot (at most " + slots + ")\n" +
                  "N nuclei 1.." + nuclei + ", H needle height 1.." + height +
                  "; sporadic: discs from nuclei born\n"
                  "during the run, I per 10^6 cells per time unit, 0.1..100 (a number)");
  for (const OptionSpec& option : Table) {
    const std::string value = option.ValueText();
    // A flag's ValueText is empty, so its head is just the name with no blank after it.
    AppendEntry(text, std::string(option.name) + (value.empty() ? "" : " ") + value,
                Filled(option.help, option.RangeText()));
  }
  text +=
      "\n"
      "Without a RUN the batch is one spherulite:25 run. With --repeat above 1 there may be\n"
      "more RUNs than slots (at most ";
  text += std::to_string(MaxBatchRuns);
  text +=
      " runs in all), and --series, --image and --plots show\n"
      "the first repeat of each RUN, one per slot. An output FILE of - is standard output, which\n"
      "then holds that file instead of the table. Each file is written whole or not at all.\n"
      "Example: polycryst-batch --field 500 cylindrite:25:25 spherulite:7 --series s.csv --image field\n";
  return text;
}

std::string VersionText() { return "polycryst-batch " + std::string(Version) + "\n"; }

bool ReadLabFile(std::string_view path, std::string& text, std::string& error) {
  return ReadSmallFile(path, text, error, "not a lab");
}

bool ReadNotesFile(std::string_view path, std::string& text, std::string& error) {
  return ReadSmallFile(path, text, error, "too long for notes");
}

ParseResult ParseArguments(std::span<const std::string_view> args, const LabReader& readLab) {
  CommandLine line;
  std::optional<std::string> ninthRun;  // named if the batch turns out to need slots
  auto fail = [](std::string message) { return ParseResult{std::nullopt, std::move(message)}; };
  // --verify checks reports with the machine's threads; nothing else of a batch goes with it.
  const auto noteBesideVerify = [&](std::string_view arg) {
    // Only the first such argument is kept, so the message names where the batch began to go
    // beside --verify.
    if (!line.besideVerify) line.besideVerify = Quote(arg);
  };

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Flags are tried first and match only whole arguments, so -h works and a flag never takes
    // =value.
    if (const OptionSpec* flag = FindFlag(arg)) {
      Store(line, flag->target, {.number = 1.0});
      // --help and --version may stand beside --verify; any other flag makes it an error.
      if (flag->name != "--help" && flag->name != "--version") noteBesideVerify(arg);
      continue;
    }
    if (arg.starts_with("--")) {
      // --name value or --name=value
      const std::size_t eq = arg.find('=');
      // The name ends at the first '=', so a value may itself hold '='.
      const std::string_view name = arg.substr(0, eq);
      const OptionSpec* option = FindValued(name);
      if (!option) return fail("unknown option " + Quote(arg) + "; see --help");
      std::string_view value;
      if (eq != std::string_view::npos) {
        value = arg.substr(eq + 1);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        return fail(std::string(name) + " needs a value; see --help");
      }
      // Everything from here on is a report path and break ends the loop: in --verify a.html
      // --seed 3, --seed and 3 are paths too.
      if (option->kind == Kind::Files) {
        // The value and every argument after it, whatever they look like.
        line.options.verifyPaths.emplace_back(value);
        line.options.verifyPaths.insert(line.options.verifyPaths.end(), args.begin() + i + 1, args.end());
        break;
      }
      // --threads is the one valued option that may go with --verify.
      if (name != "--threads") noteBesideVerify(arg);
      // Lab and Notes read files, so they get their own readers instead of Apply.
      if (option->kind == Kind::Lab) {
        if (auto error = AddLabRuns(value, readLab, line, ninthRun)) return fail(std::move(*error));
      } else if (option->kind == Kind::Notes) {
        if (auto error = ReadNotes(value, line)) return fail(std::move(*error));
      } else if (auto error = Apply(*option, value, line)) {
        return fail(std::move(*error));
      }
      continue;
    }
    // The RUN starts from the conditions in force, so an earlier --field or --plate applies to it.
    RunSpec run = line.conditions;
    if (auto error = ReadRun(arg, run)) return fail(std::move(*error));
    if (auto error = AddRun(line.options, run, Quote(arg), ninthRun)) return fail(std::move(*error));
    line.runArguments = true;
    noteBesideVerify(arg);
  }

  // A verification returns before the default run and CheckBatch: it has no batch of its own.
  if (!line.options.verifyPaths.empty()) {
    if (line.besideVerify) {
      return fail(*line.besideVerify +
                  ": --verify reruns the labs its reports name: no RUN and no option but "
                  "--threads go with it");
    }
    return {std::move(line.options), {}};
  }
  // With no RUN the batch is one run under the conditions in force at the end, so --field 500
  // alone sets that run's field.
  if (line.options.runs.empty()) line.options.runs.push_back(line.conditions);
  BatchOptions& options = line.options;
  // The lab file's own text is kept only for exactly one --lab and no RUN argument; otherwise the
  // lines are written from the runs.
  options.labLines =
      line.labFiles == 1 && !line.runArguments ? std::move(line.labText) : analysis::LabLinesText(options.runs);
  // The checks follow the default run, so CheckReport always has a first run to compare with.
  if (auto error = CheckBatch(options, ninthRun)) return fail(std::move(*error));
  return {std::move(options), {}};
}

}  // namespace polycryst::batch
