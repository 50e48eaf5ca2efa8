/*
 * Reads a lab's text into run conditions, writes conditions back as such text, and runs the jobs
 * of a lab on a caller's experiment. ParseLabLines cuts the text into lines, drops comments and
 * hands each line to ParseLine, which accepts one run word and at most one field= word; the first
 * bad line ends the parse. StartLabJob prepares the experiment for a job, StepLabJob grows it to
 * its end and takes slot 1's summary figures, and RunLabJob joins the two with cancellation and
 * progress.
 */
#include "analysis/lab.hpp"

#include <algorithm>

#include "runs/run_text.hpp"
#include "sim/field.hpp"
#include "toolkit/convert.hpp"
#include "toolkit/quote.hpp"

namespace polycryst::analysis {

namespace {

constexpr std::string_view DefaultLab =
    "# One condition per line: spherulite:N, cylindrite:N:H or sporadic:I, and field=500|1000|2000 (default 1000)\n"
    "spherulite:25\n"
    "spherulite:50\n"
    "spherulite:100\n"
    "spherulite:200\n"
    "spherulite:400\n"
    "cylindrite:100:10\n"
    "cylindrite:100:40\n";

constexpr std::string_view FieldWord = "field=";
constexpr std::string_view ByteOrderMark = "\xef\xbb\xbf";

// Carriage return counts as a blank, so a line ending in CR LF loses its CR here.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Splits at runs of blanks; leading and trailing blanks give no empty words, and an all-blank line
// gives none at all.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (true) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at == line.size()) return words;
    std::size_t end = at;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    words.push_back(line.substr(at, end - at));
    at = end;
  }
}

// One line without its comment: no condition (nothing on it), a condition, or the reason
// it is none.
struct LineResult {
  std::optional<sim::RunConditions> conditions;
  std::string reason;
};

LineResult ParseLine(std::string_view line) {
  std::optional<std::string_view> runWord;
  std::optional<int> fieldSize;
  sim::RunConditions run;
  for (const std::string_view word : Words(line)) {
    if (word.find('=') != std::string_view::npos) {
      if (!word.starts_with(FieldWord)) return {std::nullopt, "unknown word " + toolkit::Quote(word)};
      if (fieldSize) return {std::nullopt, "field= given twice"};
      const auto size = toolkit::ParseInteger(word.substr(FieldWord.size()));
      // A value that does not parse, or any size but the three, such as field=750, fails here.
      if (!size || (*size != 500 && *size != 1000 && *size != 2000)) {
        return {std::nullopt, "field must be 500, 1000 or 2000"};
      }
      fieldSize = *size;
      continue;
    }
    const runs::RunTextResult parsed = runs::ParseRunText(word);
    // A word that is no run at all is called unknown; a run word with bad numbers gets the run
    // text's own reason instead.
    if (parsed.error == runs::RunTextError::NotARun) {
      return {std::nullopt,
              "unknown word " + toolkit::Quote(word) + ": " + runs::RunTextReason(parsed.error)};
    }
    if (!parsed.conditions) {
      return {std::nullopt, toolkit::Quote(word) + ": " + runs::RunTextReason(parsed.error)};
    }
    if (runWord) {
      return {std::nullopt,
              "two runs, " + toolkit::Quote(*runWord) + " and " + toolkit::Quote(word) + ": one run per line"};
    }
    runWord = word;
    run = *parsed.conditions;
  }
  // A line with only field= on it is an error, while a line with no words is simply no condition.
  if (!runWord) {
    if (!fieldSize) return {};
    return {std::nullopt, "no run: a line holds spherulite:N, cylindrite:N:H or sporadic:I"};
  }
  // The field size, or the default without field=, is divided by sim::BaseFieldSize as integers.
  run.fieldScale = fieldSize.value_or(DefaultLabFieldSize) / sim::BaseFieldSize;
  return {run, {}};
}

}  // namespace

std::string LabParseError::Message() const {
  if (lineNumber == 0) return reason;
  return "line " + std::to_string(lineNumber) + ": " + reason;
}

LabParseResult ParseLabLines(std::string_view text) {
  // An editor may begin a UTF-8 file with the byte order mark.
  if (text.starts_with(ByteOrderMark)) text.remove_prefix(ByteOrderMark.size());
  LabParseResult result;
  int lineNumber = 0;
  // Using <= makes the text after the last line feed, even when empty, a line of its own, so line
  // numbers count every line feed.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (const std::size_t comment = line.find('#'); comment != std::string_view::npos) line = line.substr(0, comment);
    LineResult parsed = ParseLine(line);
    // The first bad line discards the lines read so far and ends the parse.
    if (!parsed.reason.empty()) {
      result.lines.clear();
      result.error = LabParseError{lineNumber, std::move(parsed.reason)};
      return result;
    }
    if (parsed.conditions) result.lines.push_back({*parsed.conditions, lineNumber});
  }
  if (result.lines.empty()) {
    result.error = LabParseError{0, "no run: a lab has one run per line, such as spherulite:25"};
  }
  return result;
}

std::string LabLinesText(std::span<const sim::RunConditions> lines) {
  std::string text;
  for (const sim::RunConditions& line : lines) {
    text += runs::RunText(line);
    const int size = sim::FieldSizeOf(line.fieldScale);
    if (size != DefaultLabFieldSize) text += " field=" + std::to_string(size);
    text += '\n';
  }
  return text;
}

std::string_view DefaultLabLines() { return DefaultLab; }

int LabJobCount(const LabSetup& setup) { return static_cast<int>(setup.lines.size()) * setup.repeats; }

LabJobResult StartLabJob(runs::Experiment& experiment, const LabSetup& setup, int job) {
  // With 3 repeats, job 7 is line index 2 (7 / 3), repeat 2 (7 % 3 + 1), seeded with setup.seed +
  // 1.
  const int line = job / setup.repeats;
  const int repeat = job % setup.repeats + 1;
  const std::uint32_t seed = setup.seed + static_cast<std::uint32_t>(repeat - 1);  // modulo 2^32
  const sim::RunConditions& conditions = setup.lines[static_cast<std::size_t>(line)].conditions;
  experiment.StartUp();
  experiment.SetFitLimits(setup.fitFrom, setup.fitLimit);
  experiment.Seed(seed);
  LabJobResult result;
  result.record = {line + 1, repeat, seed, conditions, {}};
  result.start = experiment.Start(conditions);
  return result;
}

bool StepLabJob(runs::Experiment& experiment, LabJobResult& result, const std::function<bool()>& keepGoing) {
  // As a window's run: step to the end, then finish.
  while (!experiment.AtEnd()) {
    if (!keepGoing()) return false;
    if (!experiment.Step()) break;
  }
  experiment.Finish();
  result.record.figures = SummaryFigures(experiment.Store(), 1);
  return true;
}

int LabJobPermille(const runs::Experiment& experiment) {
  const store::SlotStore& s = experiment.Store();
  // Crystallinity is the crystal count over slot 1's cells and step progress is StepIndex over
  // slot 1's step limit, each 0 when its divisor is not positive; the larger, times 1000, is
  // clamped to 0..1000.
  const double x = s.SlotCells[1] > 0 ? static_cast<double>(s.CrystalCount) / s.SlotCells[1] : 0.0;
  const double steps = s.SlotMaxSteps[1] > 0 ? static_cast<double>(s.StepIndex) / s.SlotMaxSteps[1] : 0.0;
  return std::clamp(static_cast<int>(1000.0 * std::max(x, steps)), 0, 1000);
}

LabJobResult RunLabJob(runs::Experiment& experiment, const LabSetup& setup, int job,
                       const std::atomic<bool>* cancel, const std::function<void(int)>& progress) {
  LabJobResult result = StartLabJob(experiment, setup, job);
  // A refused start returns at once, with no steps and no figures in the record.
  if (result.start != sim::StartResult::Accepted) return result;
  int told = 0;
  result.cancelled = !StepLabJob(experiment, result, [&] {
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) return false;
    if (progress) {
      const int permille = LabJobPermille(experiment);
      // Progress is reported only when the permille changes, checked before each step.
      if (permille != told) progress(told = permille);
    }
    return true;
  });
  return result;
}

}  // namespace polycryst::analysis
