#include "batch/options.hpp"

#include <algorithm>
#include <cmath>

#include "toolkit/convert.hpp"
#include "toolkit/utf8.hpp"
#include "version.hpp"

namespace polycryst::batch {

namespace {

constexpr std::string_view Usage =
    "Usage: polycryst-batch [OPTION | RUN]...\n"
    "Runs crystallisations as the window does, from program start, and prints the\n"
    "summary table (tab-separated) on standard output.\n"
    "\n"
    "  RUN                    spherulite:N  or  cylindrite:N:H   one run into the next slot (at most 8)\n"
    "                         N nuclei 1..2500, H needle height 1..180\n"
    "  --field 500|1000|2000  field size for the runs after it (default 1000)\n"
    "  --plate off|on         retardation plate for the runs after it (default off)\n"
    "  --fit-limit X          upper X limit of the Avrami fit, 0.9 to 0.99999 (default 0.99)\n"
    "  --seed S               the generator's seed at the start, 0 to 4294967295 (default 1, the window's)\n"
    "  --repeat R             every RUN performed R times, 1 to 1000 (default 1): repeat i starts from\n"
    "                         seed S + i - 1, and the table has one row of statistics per RUN\n"
    "  --stats FILE           per RUN, mean, sd, min and max of each figure over its repeats, as CSV\n"
    "  --runs FILE            every run performed, as CSV: run, repeat, seed, conditions, figures\n"
    "  --series FILE          every slot's steps 0..SlotSteps as CSV with the header\n"
    "                         slot,step,time,x,rate,rate_smooth (doubles with 17 significant digits)\n"
    "  --image PREFIX         the field picture after each run, as PREFIX-slotK.png (500 x 500 RGB)\n"
    "  --plots PREFIX         the Avrami plot and the X and dX/dt plot with fitted lines and legend,\n"
    "                         as PREFIX-avrami.svg and PREFIX-rate.svg\n"
    "  --threads N            threads, 1 to 256 (default: the machine's cores): of the growth step, or\n"
    "                         with --repeat, runs performed at once; the results are the same for every N\n"
    "  --help                 this text\n"
    "  --version              the program's name and version\n"
    "\n"
    "Without a RUN the batch is one spherulite:25 run. With --repeat above 1 there may be\n"
    "more RUNs than slots (at most 10000 runs in all), and --series, --image and --plots show\n"
    "the first repeat of each RUN, one per slot. A FILE of - is standard output, which then\n"
    "holds that file instead of the table. Each file is written whole or not at all.\n"
    "Example: polycryst-batch --field 500 cylindrite:25:25 spherulite:7 --series s.csv --image field\n";

// Characters shown as an escape: they would change the terminal's state, the direction
// or the layout of what follows, or hide in the message.
bool ShownAsEscape(char32_t c) {
  return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x061c || (c >= 0x200b && c <= 0x200f) ||
         (c >= 0x2028 && c <= 0x202e) || (c >= 0x2060 && c <= 0x206f) || c == 0xfeff ||
         (c >= 0xfff9 && c <= 0xfffb);
}

void AppendQuotedUnit(std::string& q, std::string_view s, std::size_t at) {
  static constexpr char Hex[] = "0123456789abcdef";
  const toolkit::Utf8Unit u = toolkit::NextUtf8(s, at);
  const char32_t c = u.codePoint;
  if (!u.valid || (c < 0x80 && ShownAsEscape(c) && c != '\n' && c != '\t')) {
    q += "\\x";
    q += Hex[(c >> 4) & 15];
    q += Hex[c & 15];
  } else if (c == '\n') {
    q += "\\n";
  } else if (c == '\t') {
    q += "\\t";
  } else if (c == '\\' || c == '\'') {
    q += '\\';
    q += static_cast<char>(c);
  } else if (ShownAsEscape(c)) {
    q += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) q += Hex[(c >> shift) & 15];
  } else {
    q.append(s.substr(at, u.length));
  }
}

// Splits "a:b:c" at ':'.
std::vector<std::string_view> SplitColons(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t colon = s.find(':', start);
    parts.push_back(s.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  return parts;
}

std::optional<int> IntegerIn(std::string_view text, int low, int high) {
  const auto v = toolkit::ParseInteger(text);
  if (!v || *v < low || *v > high) return std::nullopt;
  return *v;
}

constexpr std::string_view Options[] = {"--field", "--plate",  "--fit-limit", "--seed",  "--repeat", "--stats",
                                        "--runs",  "--series", "--image",     "--plots", "--threads"};

}  // namespace

std::string_view UsageText() { return Usage; }

std::string VersionText() { return "polycryst-batch " + std::string(Version) + "\n"; }

std::string Quote(std::string_view s) {
  std::vector<std::size_t> starts;  // of the units: a character, or a byte that is not UTF-8
  for (std::size_t i = 0; i < s.size(); i += toolkit::NextUtf8(s, i).length) starts.push_back(i);
  const auto quoted = [&](std::size_t from, std::size_t to) {  // units from .. to - 1
    std::string q = "'";
    for (std::size_t u = from; u < to; ++u) AppendQuotedUnit(q, s, starts[u]);
    return q + "'";
  };
  constexpr std::size_t Head = MaxQuoted * 2 / 3;
  constexpr std::size_t Tail = MaxQuoted - Head;
  const std::size_t n = starts.size();
  if (n <= static_cast<std::size_t>(MaxQuoted)) return quoted(0, n);
  return quoted(0, Head) + "..." + quoted(n - Tail, n);
}

ParseResult ParseArguments(std::span<const std::string_view> args) {
  BatchOptions options;
  int fieldScale = 2;
  sim::Plate plate = sim::Plate::Off;
  std::optional<std::string_view> ninthRun;  // named if the batch turns out to need slots
  auto fail = [](std::string message) { return ParseResult{std::nullopt, std::move(message)}; };

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    if (arg == "--version") {
      options.version = true;
      continue;
    }
    if (arg.starts_with("--")) {
      // --name value or --name=value
      std::string_view name = arg;
      std::optional<std::string_view> value;
      if (const auto eq = arg.find('='); eq != std::string_view::npos) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
      }
      if (std::find(std::begin(Options), std::end(Options), name) == std::end(Options)) {
        return fail("unknown option " + Quote(arg) + "; see --help");
      }
      if (!value) {
        if (i + 1 >= args.size()) return fail(std::string(name) + " needs a value; see --help");
        value = args[++i];
      }
      if (name == "--field") {
        const auto size = toolkit::ParseInteger(*value);
        if (!size || (*size != 500 && *size != 1000 && *size != 2000)) {
          return fail("--field " + Quote(*value) + ": the field size must be 500, 1000 or 2000");
        }
        fieldScale = *size / sim::BaseFieldSize;
      } else if (name == "--plate") {
        if (*value == "off") {
          plate = sim::Plate::Off;
        } else if (*value == "on") {
          plate = sim::Plate::On;
        } else {
          return fail("--plate " + Quote(*value) + ": the retardation plate must be off or on");
        }
      } else if (name == "--fit-limit") {
        const auto limit = toolkit::ParseReal(*value);
        if (!limit || !std::isfinite(*limit) || *limit < store::MinFitUpperLimit || *limit > store::MaxFitUpperLimit) {
          return fail("--fit-limit " + Quote(*value) + ": the fit limit must be a number from 0.9 to 0.99999");
        }
        options.fitLimit = *limit;
      } else if (name == "--threads") {
        const auto threads = IntegerIn(*value, 1, MaxThreads);
        if (!threads) return fail("--threads " + Quote(*value) + ": the number of threads must be 1 to 256");
        options.threads = *threads;
      } else if (name == "--seed") {
        const auto seed = toolkit::ParseUnsigned(*value);
        if (!seed) return fail("--seed " + Quote(*value) + ": the seed must be an integer from 0 to 4294967295");
        options.seed = *seed;
      } else if (name == "--repeat") {
        const auto repeats = IntegerIn(*value, 1, MaxRepeats);
        if (!repeats) return fail("--repeat " + Quote(*value) + ": the number of repeats must be 1 to 1000");
        options.repeats = *repeats;
      } else if (value->empty()) {
        return fail(std::string(name) + " needs a non-empty value");
      } else if ((name == "--image" || name == "--plots") && *value == StandardOutput) {
        return fail(std::string(name) + " -: pictures are not written to standard output; give a file prefix");
      } else {
        std::optional<std::string>& path = name == "--series"  ? options.seriesPath
                                           : name == "--image" ? options.imagePrefix
                                           : name == "--stats" ? options.statsPath
                                           : name == "--runs"  ? options.runsPath
                                                               : options.plotsPrefix;
        path = std::string(*value);
      }
      continue;
    }

    const auto parts = SplitColons(arg);
    RunSpec run;
    run.fieldScale = fieldScale;
    run.plate = plate;
    if (parts[0] == "spherulite" && parts.size() == 2) {
      run.mode = store::SlotMode::Spherulite;
    } else if (parts[0] == "cylindrite" && parts.size() == 3) {
      run.mode = store::SlotMode::Cylindrite;
    } else {
      return fail("unknown argument " + Quote(arg) + ": a run is spherulite:N or cylindrite:N:H; see --help");
    }
    const auto nuclei = IntegerIn(parts[1], 1, sim::MaxNuclei);
    if (!nuclei) return fail(Quote(arg) + ": the number of nuclei N must be an integer from 1 to 2500");
    run.nuclei = *nuclei;
    if (run.mode == store::SlotMode::Cylindrite) {
      const auto height = IntegerIn(parts[2], 1, sim::MaxNeedleHeight);
      if (!height) return fail(Quote(arg) + ": the cylindrite height H must be an integer from 1 to 180");
      run.height = *height;
    }
    if (options.runs.size() == static_cast<std::size_t>(store::SlotCount)) ninthRun = arg;
    // More RUNs than the largest batch has runs are refused before they pile up.
    if (options.runs.size() == static_cast<std::size_t>(MaxBatchRuns)) {
      return fail(Quote(arg) + ": at most 10000 runs in a batch");
    }
    options.runs.push_back(run);
  }

  if (options.runs.empty()) {
    RunSpec run;
    run.fieldScale = fieldScale;
    run.plate = plate;
    options.runs.push_back(run);
  }

  const std::size_t runs = options.runs.size();
  const bool slots = options.repeats == 1 || options.seriesPath || options.imagePrefix || options.plotsPrefix;
  if (slots && ninthRun) {
    if (options.repeats == 1) return fail(Quote(*ninthRun) + ": at most 8 runs, one per slot (more with --repeat)");
    return fail(Quote(*ninthRun) +
                ": --series, --image and --plots show the first repeat of each RUN in a slot: at most 8 RUNs");
  }
  if (runs * static_cast<std::size_t>(options.repeats) > static_cast<std::size_t>(MaxBatchRuns)) {
    return fail("--repeat " + std::to_string(options.repeats) + " with " + std::to_string(runs) + " RUNs makes " +
                std::to_string(runs * static_cast<std::size_t>(options.repeats)) +
                " runs: at most 10000 runs in a batch");
  }
  int toStandardOutput = 0;
  for (const auto* path : {&options.seriesPath, &options.statsPath, &options.runsPath}) {
    if (*path == StandardOutput) ++toStandardOutput;
  }
  if (toStandardOutput > 1) return fail("only one of --series, --stats and --runs can be - (standard output)");
  return {std::move(options), {}};
}

}  // namespace polycryst::batch
