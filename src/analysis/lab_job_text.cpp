/*
 * Turns a lab setup and a job's outcome into text and back. Writers append words with PutWord,
 * starting some on a new line with PutLine; integers are decimal, doubles hex floats, an absent
 * value '-', and a picture's bytes one Base64 word. The readers take words through WordReader in
 * the same order the writers put them, so both sides must change together; a word out of place or
 * range fails the reader, and the Read functions return nullopt unless every word was as expected
 * and none is left.
 */
#include "analysis/lab_job_text.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "toolkit/base64.hpp"

namespace polycryst::analysis {

namespace {

constexpr std::string_view SetupWord = "polycryst-lab-setup";
constexpr std::string_view OutcomeWord = "polycryst-lab-job";

void PutWord(std::string& out, std::string_view word) {
  // A space separates words except at the very start or right after a line feed, so no line begins
  // with a space.
  if (!out.empty() && out.back() != '\n') out += ' ';
  out += word;
}

// The next word begins a line: the text reads as a table of what it holds.
void PutLine(std::string& out, std::string_view word) {
  out += '\n';
  out += word;
}

void PutInt(std::string& out, long long value) { PutWord(out, std::to_string(value)); }

void PutReal(std::string& out, double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", value);  // exact, and strtod reads it back exactly
  PutWord(out, text);
}

void PutReal(std::string& out, const std::optional<double>& value) {
  if (value) {
    PutReal(out, *value);
  } else {
    // '-' marks an absent value; the optional readers map it back to nullopt.
    PutWord(out, "-");
  }
}

void PutConditions(std::string& out, const sim::RunConditions& c) {
  // Mode and plate go out as their enum numbers, in the order ReadConditions reads them.
  for (const int value : {static_cast<int>(c.mode), c.nuclei, c.height, c.fieldScale, static_cast<int>(c.plate)}) {
    PutInt(out, value);
  }
  PutReal(out, c.rate);
}

// The words of a text, read in turn; the first word that is not what was asked for
// leaves the reader failed, and everything read after it is a default value.
class WordReader {
 public:
  explicit WordReader(std::string_view text) : text_(text) {}

  std::string_view Next() {
    // Words split at spaces and line feeds only; past the last word Next returns an empty word,
    // which Whole relies on.
    const std::size_t start = text_.find_first_not_of(" \n", at_);
    if (start == std::string_view::npos) {
      at_ = text_.size();
      return {};
    }
    at_ = std::min(text_.find_first_of(" \n", start), text_.size());
    return text_.substr(start, at_ - start);
  }
  void Expect(std::string_view word) { Check(Next() == word); }
  long long Integer(long long min, long long max) { return ReadInteger(Next(), min, max); }
  std::optional<long long> OptionalInteger(long long min, long long max) {
    const std::string_view word = Next();
    if (word == "-") return std::nullopt;
    return ReadInteger(word, min, max);
  }
  double Real() { return ReadReal(Next()); }
  std::optional<double> OptionalReal() {
    const std::string_view word = Next();
    if (word == "-") return std::nullopt;
    return ReadReal(word);
  }
  bool Ok() const { return ok_; }
  // Every word was as asked for, and there is none left.
  bool Whole() { return ok_ && Next().empty(); }

 private:
  // Once failed, the reader stays failed whatever later words hold.
  void Check(bool good) { ok_ = ok_ && good; }
  long long ReadInteger(std::string_view word, long long min, long long max) {
    long long value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be a number within [min, max]: "12x", an empty word, or 1001 with max
    // 1000 all fail.
    Check(!word.empty() && error == std::errc{} && end == word.data() + word.size() && value >= min && value <= max);
    // A failed read yields min, a value still within the asked range.
    return ok_ ? value : min;
  }
  double ReadReal(std::string_view word) {
    const std::string copy(word);  // strtod wants the word's end marked
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    // strtod must use up the whole word; it reads the hex floats that PutReal writes.
    Check(!copy.empty() && end == copy.c_str() + copy.size());
    return ok_ ? value : 0.0;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

constexpr int IntMax = std::numeric_limits<int>::max();

sim::RunConditions ReadConditions(WordReader& in) {
  sim::RunConditions c;
  c.mode = static_cast<store::SlotMode>(
      in.Integer(static_cast<int>(store::SlotMode::Spherulite), static_cast<int>(store::SlotMode::Sporadic)));
  c.nuclei = static_cast<int>(in.Integer(0, IntMax));
  c.height = static_cast<int>(in.Integer(0, IntMax));
  c.fieldScale = static_cast<int>(in.Integer(1, 4));
  c.plate = static_cast<sim::Plate>(in.Integer(0, 1));
  c.rate = in.Real();
  return c;
}

void PutRecord(std::string& out, const RunRecord& r) {
  PutWord(out, "record");
  PutInt(out, r.run);
  PutInt(out, r.repeat);
  if (r.seed) {
    PutInt(out, *r.seed);
  } else {
    PutWord(out, "-");
  }
  PutConditions(out, r.conditions);
  PutLine(out, "figures");
  const SlotFigures& f = r.figures;
  PutReal(out, f.tend);
  PutInt(out, f.atStepLimit ? 1 : 0);
  // The seven optional figures go out in a fixed order that ReadRecord repeats.
  for (const auto* figure : {&f.tStar, &f.xStar, &f.n, &f.logK, &f.ndExp, &f.tHalf, &f.logKFixedN}) {
    PutReal(out, *figure);
  }
}

RunRecord ReadRecord(WordReader& in) {
  RunRecord r;
  in.Expect("record");
  r.run = static_cast<int>(in.Integer(0, IntMax));
  r.repeat = static_cast<int>(in.Integer(0, IntMax));
  // A seed is optional: '-' leaves it unset, and otherwise it must fit in 32 bits.
  if (const auto seed = in.OptionalInteger(0, std::numeric_limits<std::uint32_t>::max())) {
    r.seed = static_cast<std::uint32_t>(*seed);
  }
  r.conditions = ReadConditions(in);
  in.Expect("figures");
  SlotFigures& f = r.figures;
  f.tend = in.Real();
  f.atStepLimit = in.Integer(0, 1) == 1;
  for (auto* figure : {&f.tStar, &f.xStar, &f.n, &f.logK, &f.ndExp, &f.tHalf, &f.logKFixedN}) {
    *figure = in.OptionalReal();
  }
  return r;
}

void PutFirstRun(std::string& out, const LabFirstRun& first) {
  const LabLineSeries& s = first.series;
  PutLine(out, "series");
  PutConditions(out, s.conditions);
  PutReal(out, s.n);
  PutReal(out, s.logK);
  PutInt(out, s.fitFirst);
  PutInt(out, s.fitLast);
  PutInt(out, static_cast<long long>(s.time.size()));
  PutLine(out, "time");
  for (const double t : s.time) PutReal(out, t);
  PutLine(out, "x");
  for (const double x : s.x) PutReal(out, x);
  PutLine(out, "picture");
  PutInt(out, first.picture.Width());
  PutInt(out, first.picture.Height());
  const auto bytes = first.picture.Bytes();
  if (!bytes.empty()) PutWord(out, toolkit::Base64({reinterpret_cast<const char*>(bytes.data()), bytes.size()}));
}

std::optional<LabFirstRun> ReadFirstRun(WordReader& in) {
  LabFirstRun first;
  LabLineSeries& s = first.series;
  in.Expect("series");
  s.conditions = ReadConditions(in);
  s.n = in.Real();
  s.logK = in.Real();
  s.fitFirst = static_cast<int>(in.Integer(0, IntMax));
  s.fitLast = static_cast<int>(in.Integer(0, IntMax));
  // The step count is capped at 2^24 and both series hold that many values; the loops stop once
  // the reader fails, so a bad count reads no further.
  const auto steps = static_cast<std::size_t>(in.Integer(0, 1 << 24));
  in.Expect("time");
  for (std::size_t i = 0; i < steps && in.Ok(); ++i) s.time.push_back(in.Real());
  in.Expect("x");
  for (std::size_t i = 0; i < steps && in.Ok(); ++i) s.x.push_back(in.Real());
  in.Expect("picture");
  const auto width = static_cast<int>(in.Integer(0, 1 << 14));
  const auto height = static_cast<int>(in.Integer(0, 1 << 14));
  // Returns before a Picture is built from sizes that failed to read.
  if (!in.Ok()) return std::nullopt;
  first.picture = toolkit::Picture(width, height);
  // A picture with no bytes has no Base64 word after it, as PutFirstRun writes none for one.
  if (first.picture.Bytes().empty()) return first;
  const std::optional<std::string> bytes = toolkit::FromBase64(in.Next());
  // The decoded bytes must fill the picture exactly.
  if (!bytes || bytes->size() != first.picture.Bytes().size()) return std::nullopt;
  std::copy(bytes->begin(), bytes->end(), reinterpret_cast<char*>(first.picture.Bytes().data()));
  return first;
}

}  // namespace

std::string LabSetupText(const LabSetup& setup) {
  std::string out(SetupWord);
  PutLine(out, "repeats");
  PutInt(out, setup.repeats);
  PutWord(out, "seed");
  PutInt(out, setup.seed);
  PutWord(out, "fit");
  PutReal(out, setup.fitFrom);
  PutReal(out, setup.fitLimit);
  PutWord(out, "lines");
  PutInt(out, static_cast<long long>(setup.lines.size()));
  for (const LabLine& line : setup.lines) {
    PutLine(out, std::to_string(line.lineNumber));
    PutConditions(out, line.conditions);
  }
  // The final line feed ends the text; the reader skips it as a separator.
  out += '\n';
  return out;
}

std::optional<LabSetup> ReadLabSetupText(std::string_view text) {
  WordReader in(text);
  LabSetup setup;
  in.Expect(SetupWord);
  in.Expect("repeats");
  setup.repeats = static_cast<int>(in.Integer(MinLabRepeats, MaxLabRepeats));
  in.Expect("seed");
  setup.seed = static_cast<std::uint32_t>(in.Integer(0, std::numeric_limits<std::uint32_t>::max()));
  in.Expect("fit");
  setup.fitFrom = in.Real();
  setup.fitLimit = in.Real();
  in.Expect("lines");
  // A setup must hold at least one line.
  const auto lines = static_cast<std::size_t>(in.Integer(1, IntMax));
  for (std::size_t i = 0; i < lines && in.Ok(); ++i) {
    LabLine line;
    line.lineNumber = static_cast<int>(in.Integer(0, IntMax));
    line.conditions = ReadConditions(in);
    setup.lines.push_back(line);
  }
  // Whole also refuses words left after the counted lines.
  if (!in.Whole()) return std::nullopt;
  return setup;
}

std::string LabJobOutcomeText(const LabJobOutcome& outcome) {
  std::string out(OutcomeWord);
  PutLine(out, "start");
  PutInt(out, static_cast<int>(outcome.result.start));
  PutWord(out, "cancelled");
  PutInt(out, outcome.result.cancelled ? 1 : 0);
  // An empty PutLine leaves a bare line feed, so the record's words begin a line of their own.
  PutLine(out, "");
  PutRecord(out, outcome.result.record);
  PutLine(out, "first");
  PutInt(out, outcome.firstRun ? 1 : 0);
  if (outcome.firstRun) PutFirstRun(out, *outcome.firstRun);
  out += '\n';
  return out;
}

std::optional<LabJobOutcome> ReadLabJobOutcomeText(std::string_view text) {
  WordReader in(text);
  LabJobOutcome outcome;
  in.Expect(OutcomeWord);
  in.Expect("start");
  // The start result is read as a number from 0 to BadRate's value.
  outcome.result.start = static_cast<sim::StartResult>(in.Integer(0, static_cast<int>(sim::StartResult::BadRate)));
  in.Expect("cancelled");
  outcome.result.cancelled = in.Integer(0, 1) == 1;
  outcome.result.record = ReadRecord(in);
  in.Expect("first");
  // A flag of 1 means a first run follows; if it fails to read, the whole outcome does.
  if (in.Integer(0, 1) == 1) {
    outcome.firstRun = ReadFirstRun(in);
    if (!outcome.firstRun) return std::nullopt;
  }
  if (!in.Whole()) return std::nullopt;
  return outcome;
}

}  // namespace polycryst::analysis
