// The command line of polycryst-batch. The input is split into arguments at NUL bytes.
// Only rejected argument lists reach RunCommandLine, so that no run is started. No
// --lab file can be read (nor standard input, which would wait): a --lab is refused.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <sstream>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch.hpp"
#include "batch/options.hpp"
#include "check.hpp"

namespace {

using polycryst::batch::ParseArguments;
using polycryst::batch::RunCommandLine;
using polycryst::batch::RunSpec;
using polycryst::fuzz::IsDigit;
using polycryst::fuzz::TrimSpace;
namespace store = polycryst::store;


// Each argument is quoted after a blank and escaped with Printable, so a message's "from%s" reads
// as "from 'a' 'b'" with no extra space in the format.
std::string Joined(const std::vector<std::string_view>& args) {
  std::string out;
  for (const auto a : args) out += " '" + Printable(a) + "'";
  return out;
}

// An entry's integer: white space around an optional sign and ASCII digits.
std::optional<long long> ReadInteger(std::string_view s) {
  // Example: " -007 " trims to "-007", takes the sign, strips zeros to "7" and gives -7; a lone
  // sign leaves nothing and is refused.
  s = TrimSpace(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  // Leading zeros, however many, do not change the number.
  while (s.size() > 1 && s.front() == '0') s.remove_prefix(1);
  // More than 12 digits after the zeros are gone is refused, which keeps v far inside long long;
  // "0000" keeps one '0' and reads as 0.
  if (s.size() > 12) return std::nullopt;
  long long v = 0;
  for (const char c : s) {
    // Any non-digit, including inner white space, refuses the whole entry.
    if (!IsDigit(c)) return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return negative ? -v : v;
}

// What an accepted command line must have given, read independently of the parser:
// RUN arguments in order, each with the field in force where it stands, and the last
// value of each option.
struct Expected {
  std::vector<RunSpec> runs;
  std::optional<long long> seed;
  std::optional<long long> repeats;
  std::vector<std::pair<std::string_view, std::string_view>> outputs;  // option, value
};

// Walks the arguments as the batch tool's grammar is expected to, without calling the parser, so
// the parser's result can be checked against it.
Expected ExpectedOptions(const std::vector<std::string_view>& args) {
  Expected expected;
  // The field scale starts at 2 and each --field sets it to its value over 500, e.g. --field 2000
  // gives 4; a value that is not an integer leaves it unchanged.
  int fieldScale = 2;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (a == "--help" || a == "-h" || a == "--version") continue;
    if (a.starts_with("--")) {
      std::string_view name = a;
      std::string_view value;
      // "--name=value" splits at the first '='; otherwise the next argument is taken as the value
      // whatever it looks like, so "--seed --repeat" makes "--repeat" the seed's text.
      if (const auto eq = a.find('='); eq != std::string_view::npos) {
        name = a.substr(0, eq);
        value = a.substr(eq + 1);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      }
      if (name == "--field") {
        if (const auto size = ReadInteger(value)) fieldScale = static_cast<int>(*size / 500);
      } else if (name == "--seed") {
        expected.seed = ReadInteger(value);
      } else if (name == "--repeat") {
        expected.repeats = ReadInteger(value);
      } else if (name == "--series" || name == "--image" || name == "--stats" || name == "--runs" ||
                 name == "--plots") {
        expected.outputs.emplace_back(name, value);
      }
      continue;
    }
    // Every argument not starting with "--" is a run, taking the field scale set by the --field
    // options before it.
    RunSpec run;
    run.fieldScale = fieldScale;
    const auto colon = a.find(':');
    const std::string_view kind = a.substr(0, colon);
    std::string_view rest = colon == std::string_view::npos ? std::string_view() : a.substr(colon + 1);
    // Only "cylindrite" chooses cylindrites; every other kind counts as spherulites, e.g.
    // "spherulite:25" gives 25 nuclei.
    if (kind == "cylindrite") {
      run.mode = store::SlotMode::Cylindrite;
      const auto second = rest.find(':');
      run.height = static_cast<int>(ReadInteger(rest.substr(second + 1)).value_or(-1));
      rest = rest.substr(0, second);
    } else {
      run.mode = store::SlotMode::Spherulite;
    }
    // An unreadable count becomes -1, which no accepted run can match, since the range checks
    // below require at least one nucleus.
    run.nuclei = static_cast<int>(ReadInteger(rest).value_or(-1));
    expected.runs.push_back(run);
  }
  return expected;
}

// Handed to both ParseArguments and RunCommandLine as the reader of --lab files; it fails on every
// call, so any --lab is refused and nothing is read.
bool NoLabFile(std::string_view, std::string&, std::string& error) {
  error = "no file is read while fuzzing";
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> args;
  // "a\0b" gives {"a", "b"}, a trailing NUL gives a last empty argument, and empty input gives no
  // arguments at all.
  if (!input.empty()) {
    std::size_t start = 0;
    while (true) {
      const std::size_t nul = input.find('\0', start);
      args.push_back(input.substr(start, nul == std::string_view::npos ? std::string_view::npos : nul - start));
      if (nul == std::string_view::npos) break;
      start = nul + 1;
    }
  }
  const std::string shown = Joined(args);

  const auto result = ParseArguments(args, NoLabFile);
  // An accepted list is checked against the model here; a rejected one goes on to the checks of
  // RunCommandLine's exit status and output after this block.
  if (result.options) {
    const auto& options = *result.options;
    // --verify checks reports instead of running a batch: every argument after it is a
    // report's file, so the batch's rules below do not apply.
    if (!options.verifyPaths.empty()) return 0;
    const Expected model = ExpectedOptions(args);
    // Eight slots without repeats; with them at most 10000 runs, and 8 RUNs if a slot
    // output shows them.
    FUZZ_REQUIRE(options.repeats >= 1 && options.repeats <= 1000, "%d repeats from%s", options.repeats, shown.c_str());
    FUZZ_REQUIRE(options.repeats == model.repeats.value_or(1), "%d repeats, expected %lld, from%s", options.repeats,
                 model.repeats.value_or(1), shown.c_str());
    FUZZ_REQUIRE(options.seed == model.seed.value_or(1), "seed %u, expected %lld, from%s", options.seed,
                 model.seed.value_or(1), shown.c_str());
    // Example: 9 RUNs with --repeat 2 and no series, image or plots output pass the slot test,
    // since slots is false.
    const bool slots = options.repeats == 1 || options.seriesPath || options.imagePrefix || options.plotsPrefix;
    FUZZ_REQUIRE(!options.runs.empty() &&
                     (!slots || options.runs.size() <= static_cast<std::size_t>(store::SlotCount)) &&
                     options.runs.size() * static_cast<std::size_t>(options.repeats) <= 10000,
                 "%zu runs of %d repeats from%s", options.runs.size(), options.repeats, shown.c_str());
    // Every value given for an output option is checked, not only the last: none may be empty, and
    // the picture prefixes may not be "-".
    for (const auto& [name, value] : model.outputs) {
      FUZZ_REQUIRE(!value.empty(), "an empty %.*s accepted from%s", static_cast<int>(name.size()), name.data(),
                   shown.c_str());
      FUZZ_REQUIRE(value != "-" || (name != "--image" && name != "--plots"), "%.*s - accepted from%s",
                   static_cast<int>(name.size()), name.data(), shown.c_str());
    }
    // Only the last of an option counts, so count what the options hold.
    int dashes = 0;
    // Each path is compared with "-", standard output; at most one of them may write there.
    for (const auto* path : {&options.seriesPath, &options.statsPath, &options.runsPath}) dashes += *path == "-";
    FUZZ_REQUIRE(dashes <= 1, "%d outputs to standard output from%s", dashes, shown.c_str());

    for (const RunSpec& run : options.runs) {
      // The accepted ranges: 1 to 2500 nuclei, height 1 to 180 for cylindrites, and field scales
      // of 1, 2 or 4 only.
      FUZZ_REQUIRE(run.nuclei >= 1 && run.nuclei <= 2500, "%d nuclei from%s", run.nuclei, shown.c_str());
      if (run.mode == store::SlotMode::Cylindrite) {
        FUZZ_REQUIRE(run.height >= 1 && run.height <= 180, "height %d from%s", run.height, shown.c_str());
      }
      FUZZ_REQUIRE(run.fieldScale == 1 || run.fieldScale == 2 || run.fieldScale == 4, "field scale %d from%s",
                   run.fieldScale, shown.c_str());
    }
    FUZZ_REQUIRE(std::isfinite(options.fitLimit) && options.fitLimit >= 0.9 && options.fitLimit <= 0.99999,
                 "fit limit %.17g from%s", options.fitLimit, shown.c_str());
    FUZZ_REQUIRE(std::isfinite(options.fitFrom) && options.fitFrom >= 0 && options.fitFrom <= 0.5,
                 "fit from %.17g from%s", options.fitFrom, shown.c_str());

    const std::vector<RunSpec>& expected = model.runs;
    // With no RUN argument the batch must fall back to a single spherulite run with 25 nuclei.
    if (expected.empty()) {
      FUZZ_REQUIRE(options.runs.size() == 1 && options.runs[0].mode == store::SlotMode::Spherulite &&
                       options.runs[0].nuclei == 25,
                   "no run given, but not the default batch, from%s", shown.c_str());
    } else {
      FUZZ_REQUIRE(options.runs.size() == expected.size(), "%zu runs, expected %zu, from%s", options.runs.size(),
                   expected.size(), shown.c_str());
      // Runs are compared in order; height only counts for cylindrites, whose spherulite
      // counterparts carry no height.
      for (std::size_t k = 0; k < expected.size(); ++k) {
        const RunSpec& got = options.runs[k];
        const RunSpec& want = expected[k];
        FUZZ_REQUIRE(got.mode == want.mode && got.nuclei == want.nuclei && got.fieldScale == want.fieldScale &&
                         (got.mode != store::SlotMode::Cylindrite || got.height == want.height),
                     "run %zu is %d nuclei, height %d, scale %d; expected %d, %d, %d; from%s", k + 1, got.nuclei,
                     got.height, got.fieldScale, want.nuclei, want.height, want.fieldScale, shown.c_str());
      }
    }
    return 0;
  }

  // A refusal must explain itself in one non-empty line.
  FUZZ_REQUIRE(!result.error.empty() && result.error.find('\n') == std::string::npos,
               "rejected with error \"%s\" from%s", Printable(result.error).c_str(), shown.c_str());

  std::ostringstream out;
  std::ostringstream err;
  // Since the list was refused, RunCommandLine must start no run: exit status 2 and nothing
  // written to out.
  const int status = RunCommandLine(args, out, err, NoLabFile);
  FUZZ_REQUIRE(status == 2, "RunCommandLine returned %d for a rejected command line:%s", status, shown.c_str());
  FUZZ_REQUIRE(out.str().empty(), "RunCommandLine wrote \"%s\" to its output for%s", Printable(out.str()).c_str(),
               shown.c_str());
  const std::string message = err.str();
  // The first newline must be the message's last character, so the message is exactly one line
  // ending in '\n'.
  FUZZ_REQUIRE(!message.empty() && message.find('\n') == message.size() - 1,
               "RunCommandLine's message \"%s\" is not one line, for%s", Printable(message).c_str(), shown.c_str());
  return 0;
}
