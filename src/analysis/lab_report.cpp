/*
 * Writes a lab's report as one HTML page and reads such a page back. Render writes the sections in
 * a fixed order and ends with a JSON data element built by LabData, which holds the lab's texts,
 * setup and shown figures. ReadLabReport finds that element, checks its members through DataReader
 * and ReadLab, parses the lab lines again, and takes the field pictures back from their Base64
 * sources. FirstMismatch renders the page anew from a rerun, compares its data figure by figure
 * within SameFigure's tolerance and the rest byte for byte with the report's data spliced in, then
 * names the first difference. Text from the report's fields passes through CleanText, and through
 * Escaped where it goes into markup.
 */
#include "analysis/lab_report.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "analysis/lab_plots.hpp"
#include "analysis/lab_report_page.hpp"
#include "analysis/lab_report_style.hpp"
#include "analysis/theory.hpp"
#include "runs/run_text.hpp"
#include "sim/field.hpp"
#include "toolkit/json.hpp"
#include "toolkit/utf8.hpp"

namespace polycryst::analysis {

namespace {

using toolkit::JsonArray;
using toolkit::JsonObject;
using toolkit::JsonValue;

// ReadLab accepts only data whose format text and version equal these, so a change to either turns
// away the reports written before it.
constexpr std::string_view DataFormat = "polycryst lab report";
constexpr int DataFormatVersion = 1;
// FindData looks for exactly this text, as Render writes it, so the element must keep this id,
// type and attribute order.
constexpr std::string_view DataOpen = "<script type=\"application/json\" id=\"polycryst-lab\">";
constexpr std::string_view DataClose = "</script>";
// WritePictures writes this text before each picture's Base64, and ReadPictures finds the pictures
// by it, reading each one up to the closing quote.
constexpr std::string_view PictureOpen = "<img class=\"field\" src=\"data:image/png;base64,";
constexpr char32_t Replacement = 0xfffd;

// ---- Text

// The text as the report shows it: UTF-8 that XML allows, each byte that is not UTF-8
// and each control character but tab and line breaks as U+FFFD; a vertical tab or form
// feed, blanks between a lab line's words, as a blank.
std::string CleanText(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t at = 0; at < s.size();) {
    // Each step decodes one UTF-8 unit and moves past it; a unit that is not valid UTF-8 becomes
    // U+FFFD.
    const toolkit::Utf8Unit unit = toolkit::NextUtf8(s, at);
    at += unit.length;
    char32_t cp = unit.valid ? unit.codePoint : Replacement;
    // The C0 controls other than tab, line feed and carriage return, the range 0x7f to 0x9f, and
    // U+FFFE and U+FFFF all become U+FFFD, so a, the byte 0x01, b gives a, U+FFFD, b.
    if (cp == '\v' || cp == '\f') {
      cp = ' ';
    } else if ((cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r') || (cp >= 0x7f && cp <= 0x9f) || cp == 0xfffe ||
               cp == 0xffff) {
      cp = Replacement;
    }
    toolkit::AppendUtf8(out, cp);
  }
  return out;
}

// For element text and attribute values.
std::string Escaped(std::string_view s) {
  std::string out;
  // The bytes come from CleanText, so they are valid UTF-8 and a multibyte character passes
  // through whole; a single quote is not escaped, so attribute values must stand in double quotes.
  for (const char c : CleanText(s)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// v with the given decimals; a zero never shows a sign.
std::string Fixed(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  std::string s = text;
  // -0.0001 with 3 decimals prints "-0.000", which holds nothing but '-', '0' and '.', so the
  // minus goes and "0.000" is left.
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

std::string Signed(double v, int decimals) {
  std::string s = Fixed(v, decimals);
  // A zero, already stripped of its minus by Fixed, gets a plus: 0 with 3 decimals is "+0.000".
  return s[0] == '-' ? s : "+" + s;
}

// The shortest decimal without an exponent that reads back as v, as the command line
// takes it ("0.99", "1000", "0.00001"); with 17 significant digits where none is.
std::string Shortest(double v) {
  // 400 bytes hold %.40f of the largest double: about 309 integer digits plus 41 for the point and
  // the decimals.
  char text[400];
  // Tries 0 to 40 decimals and keeps the first that strtod reads back as equal: 0.99 fails as "1"
  // and "1.0" and passes as "0.99". A value that needs more than 40 decimals, or NaN, which never
  // compares equal, falls through to %.17g.
  for (int decimals = 0; decimals <= 40; ++decimals) {
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    if (std::strtod(text, nullptr) == v) return text;
  }
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// "spherulite:25, field 1000"
std::string LineConditions(const sim::RunConditions& c) {
  return runs::RunText(c) + ", field " + std::to_string(sim::FieldSizeOf(c.fieldScale));
}

sim::Plate PlateOf(const LabReport& report) {
  // The first record's plate stands for the whole lab's; a lab without records counts as off.
  return report.records.empty() ? sim::Plate::Off : report.records.front().conditions.plate;
}

std::string_view PlateText(sim::Plate plate) { return plate == sim::Plate::On ? "on" : "off"; }

// ---- Base64, for the pictures inside the page

constexpr std::string_view Base64Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(std::string_view bytes) {
  std::string out;
  // Every three bytes make four digits, with a short last group padded by '=': one byte gives two
  // digits and "==", two bytes give three digits and "=".
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    unsigned v = 0;
    // Up to three bytes are packed into 24 bits, a missing one as zero, so the unused bits of a
    // padded group are 0, which FromBase64 requires.
    for (std::size_t j = 0; j < 3; ++j) v = (v << 8) | (j < n ? static_cast<unsigned char>(bytes[i + j]) : 0u);
    for (std::size_t j = 0; j < 4; ++j) out += j <= n ? Base64Digits[(v >> (18 - 6 * j)) & 0x3f] : '=';
  }
  return out;
}

// Only the text Base64 writes (padded, no other characters, the unused bits 0), so that
// the bytes give the same text again.
std::optional<std::string> FromBase64(std::string_view text) {
  // Empty text gives empty bytes. Only the last group may hold '=', since elsewhere padding is 0
  // and '=' is not a digit.
  if (text.size() % 4 != 0) return std::nullopt;
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const std::size_t padding = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
    // A '=' in the third place needs one in the fourth: "AB=C" is refused.
    if (padding == 1 && text[i + 2] == '=') return std::nullopt;
    unsigned v = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      const std::size_t digit = j < 4 - padding ? Base64Digits.find(text[i + j]) : 0;
      if (digit == std::string_view::npos) return std::nullopt;
      v = (v << 6) | static_cast<unsigned>(digit);
    }
    // Bits that no byte takes must be zero: with one '=' the low 2 bits of the third digit, with
    // two the low 4 bits of the second. This way one byte string has only one text.
    if ((padding == 1 && (v & 0xff) != 0) || (padding == 2 && (v & 0xffff) != 0)) return std::nullopt;
    for (std::size_t j = 0; j < 3 - padding; ++j) bytes += static_cast<char>((v >> (16 - 8 * j)) & 0xff);
  }
  return bytes;
}

// ---- The figures

// A figure of the runs, as the data names it, the tables head it and show it: a mean
// with `decimals`, its sd and se and a run's value with one more.
struct Figure {
  std::string_view key;
  std::string_view heading;
  Spread RunSummary::*spread;
  std::optional<double> SlotFigures::*value;
  int decimals;
};

// Of the statistics table, and every run's.
constexpr Figure StatisticsFigures[] = {
    {"n", "n", &RunSummary::n, &SlotFigures::n, 3},
    {"logk", "log K", &RunSummary::logK, &SlotFigures::logK, 3},
    {"thalf", "t½", &RunSummary::tHalf, &SlotFigures::tHalf, 1},
    {"tstar", "t*", &RunSummary::tStar, &SlotFigures::tStar, 1},
    {"xstar", "X*", &RunSummary::xStar, &SlotFigures::xStar, 3},
};
// Of the theory table, and every run's with the theory.
constexpr Figure FixedNFigure = {"logk_fixed_n", "log K (n fixed)", &RunSummary::logKFixedN, &SlotFigures::logKFixedN,
                                 3};
constexpr int TendDecimals = 1;

// A Spread's mean counts only when the Spread has values; with count 0 there is no mean.
std::optional<double> MeanOf(const Spread& s) { return s.count > 0 ? std::optional(s.mean) : std::nullopt; }

// The mean log K at the theory's n minus the theory's log K.
std::optional<double> LogKDifference(const RunSummary& s, const AvramiTheory& t) {
  const auto mean = MeanOf(s.logKFixedN);
  return mean ? std::optional(*mean - t.logK) : std::nullopt;
}

// The mean t½ minus the theory's, as a part of the theory's.
std::optional<double> THalfDifference(const RunSummary& s, const AvramiTheory& t) {
  const auto mean = MeanOf(s.tHalf);
  // A mean of 110 against the theory's 100 gives 0.1, which the theory table shows as +10.0 %.
  return mean ? std::optional((*mean - t.tHalf) / t.tHalf) : std::nullopt;
}

// ---- The data

JsonValue Number(const std::optional<double>& v) { return v ? JsonValue(*v) : JsonValue(); }

JsonValue SpreadData(const Spread& s) {
  // count is always written; mean, sd and se are null when they do not exist, and min and max are
  // left out of the data.
  return JsonObject{{"count", s.count}, {"mean", Number(MeanOf(s))}, {"sd", Number(s.sd)}, {"se", Number(s.se)}};
}

JsonValue RunData(const RunRecord& r, bool theory) {
  const SlotFigures& f = r.figures;
  JsonObject run = {{"line", r.run},
                    {"repeat", r.repeat},
                    {"seed", r.seed ? JsonValue(static_cast<double>(*r.seed)) : JsonValue()},
                    {"tend", f.tend},
                    {"at_step_limit", f.atStepLimit}};
  for (const Figure& figure : StatisticsFigures) run.push_back({std::string(figure.key), Number(f.*figure.value)});
  // The members depend on the theory flag, so the data of a rerun matches only when the rerun has
  // the same flag.
  if (theory) run.push_back({std::string(FixedNFigure.key), Number(f.*FixedNFigure.value)});
  return run;
}

JsonValue SummaryData(const RunSummary& s, bool theory) {
  JsonObject line = {{"line", s.run},
                     {"conditions", runs::RunText(s.conditions)},
                     {"field", sim::FieldSizeOf(s.conditions.fieldScale)},
                     {"repeats", s.repeats}};
  for (const Figure& figure : StatisticsFigures)
    line.push_back({std::string(figure.key), SpreadData(s.*figure.spread)});
  if (theory) {
    const AvramiTheory t = TheoryOf(s.conditions);
    line.push_back({std::string(FixedNFigure.key), SpreadData(s.*FixedNFigure.spread)});
    line.push_back({"theory", JsonObject{{"n", t.n},
                                         {"logk", t.logK},
                                         {"thalf", t.tHalf},
                                         {"logk_difference", Number(LogKDifference(s, t))},
                                         {"thalf_difference", Number(THalfDifference(s, t))}}});
  }
  return line;
}

JsonValue LabData(const LabReport& r, std::span<const RunSummary> summaries) {
  // The texts go in as CleanText makes them, the same as the page shows them. ReadLab reads back
  // the members from title to theory; the runs and statistics are not read back but come again
  // from a rerun.
  JsonObject data = {{"format", std::string(DataFormat)},
                     {"format_version", DataFormatVersion},
                     {"title", CleanText(r.title)},
                     {"student", CleanText(r.student)},
                     {"notes", CleanText(r.notes)},
                     {"date", CleanText(r.date)},
                     {"version", CleanText(r.version)},
                     {"lines", CleanText(r.linesText)},
                     {"plate", std::string(PlateText(PlateOf(r)))},
                     {"repeats", r.setup.repeats},
                     {"seed", static_cast<double>(r.setup.seed)},
                     {"fit_from", r.setup.fitFrom},
                     {"fit_limit", r.setup.fitLimit},
                     {"theory", r.theory},
                     {"run_count", static_cast<int>(r.records.size())}};
  JsonArray runs;
  // The runs array holds as many runs as the runs table shows, at most LabReportRunRows, while
  // run_count keeps the full number.
  const std::size_t shown = std::min<std::size_t>(r.records.size(), LabReportRunRows);
  for (std::size_t i = 0; i < shown; ++i) runs.push_back(RunData(r.records[i], r.theory));
  data.push_back({"runs", std::move(runs)});
  JsonArray lines;
  for (const RunSummary& s : summaries) lines.push_back(SummaryData(s, r.theory));
  data.push_back({"statistics", std::move(lines)});
  return data;
}

// ---- The page

void WriteHead(Page& page, const LabReport& r) {
  page << "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
       << "<meta charset=\"utf-8\"/>\n"
       << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n";
  page.Open("title");
  page << "<title>" << Escaped(r.title);
  if (!r.student.empty()) page << " - " << Escaped(r.student);
  page << "</title>\n";
  page.Close();
  page << "<style>\n" << LabReportStyle() << "</style>\n</head>\n<body>\n";
}

void WriteAbout(Page& page, const LabReport& r) {
  page << "<header>\n";
  page.Named("title", "<h1>" + Escaped(r.title) + "</h1>\n");
  page << "<dl class=\"facts\">\n";
  // An empty student name shows as "not given"; the title then carries no " - " either.
  page.Named("student", "<dt>Student</dt><dd>" + (r.student.empty() ? "not given" : Escaped(r.student)) + "</dd>\n");
  page.Named("date", "<dt>Date</dt><dd>" + Escaped(r.date) + "</dd>\n");
  page.Named("version", "<dt>Program</dt><dd>polycryst " + Escaped(r.version) + "</dd>\n");
  page << "</dl>\n</header>\n";
}

// Paragraphs apart by blank lines, a line break kept inside one.
void WriteNotes(Page& page, std::string_view notes) {
  const std::string text = CleanText(notes);
  // Starts with one empty paragraph. Lines with text join the last one, and a blank line starts a
  // new one only if the last is not empty, so leading and repeated blank lines make no empty
  // paragraphs.
  std::vector<std::vector<std::string_view>> paragraphs(1);
  // The loop runs while start <= size, so the text after the last line feed, even an empty one, is
  // looked at; start = end + 1 then passes the size and ends the loop.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line = std::string_view(text).substr(start, end - start);
    // CleanText keeps carriage returns, so a CRLF line loses its CR here.
    if (line.ends_with('\r')) line.remove_suffix(1);
    start = end + 1;
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) {
      if (!paragraphs.back().empty()) paragraphs.emplace_back();
    } else {
      paragraphs.back().push_back(line);
    }
  }
  // "a", three line feeds, then "b", a line feed and "c" give the paragraphs "a" and "b<br/>c".
  // Notes that are empty or all blank write no section.
  if (paragraphs.back().empty()) paragraphs.pop_back();
  if (paragraphs.empty()) return;
  page << "<section id=\"notes\">\n<h2>Notes</h2>\n";
  page.Open("notes");
  for (const auto& lines : paragraphs) {
    page << "<p>";
    for (std::size_t i = 0; i < lines.size(); ++i) page << (i == 0 ? "" : "<br/>\n") << Escaped(lines[i]);
    page << "</p>\n";
  }
  page.Close();
  page << "</section>\n";
}

// The batch tool's command that runs the lab again, with the lines in lab.txt. A lab of
// one repeat is no --repeat 1 batch, whose runs continue one generator: each line is a
// command of its own then.
std::string BatchCommand(const LabReport& r) {
  const LabSetup& s = r.setup;
  std::string common = "polycryst-batch --seed " + std::to_string(s.seed);
  std::string fit = " --fit-from " + Shortest(s.fitFrom) + " --fit-limit " + Shortest(s.fitLimit);
  fit += PlateOf(r) == sim::Plate::On ? " --plate on" : "";
  // Shortest writes fit-from and fit-limit so that the command line reads them back as the same
  // double. With repeats, one command runs the whole lab; otherwise each line gets its own
  // command, with its field, on a line of its own.
  if (s.repeats > 1) {
    return common + " --repeat " + std::to_string(s.repeats) + fit + " --lab lab.txt --stats stats.csv --runs runs.csv";
  }
  std::string commands;
  for (const LabLine& line : s.lines) {
    commands += common + fit + " --field " + std::to_string(sim::FieldSizeOf(line.conditions.fieldScale)) + " " +
                runs::RunText(line.conditions) + "\n";
  }
  return commands;
}

void WriteLab(Page& page, const LabReport& r) {
  const LabSetup& s = r.setup;
  page << "<section id=\"lab\">\n<h2>The lab</h2>\n<dl class=\"facts\">\n";
  page.Named("lines", "<dt>Lines</dt><dd><pre>" + Escaped(r.linesText) + "</pre></dd>\n");
  page.Named("repeats", "<dt>Repeats</dt><dd>" + std::to_string(s.repeats) + " of each line</dd>\n");
  page.Named("seed", "<dt>Seed</dt><dd>" + std::to_string(s.seed) + ": repeat i of a line starts from seed " +
                         std::to_string(s.seed) + " + i - 1</dd>\n");
  page.Named("fit range",
             "<dt>Fit range</dt><dd>X from " + Shortest(s.fitFrom) + " to " + Shortest(s.fitLimit) + "</dd>\n");
  page.Named("plate", "<dt>Retardation plate</dt><dd>" + std::string(PlateText(PlateOf(r))) + "</dd>\n");
  page << "</dl>\n";
  page << (s.repeats > 1 ? "<p>The batch tool runs the lab again, with the lines above in a file lab.txt, and "
                           "writes its statistics and every run:</p>\n"
                         : "<p>The batch tool runs each line again:</p>\n");
  page.Named("command", "<pre>" + Escaped(BatchCommand(r)) + "</pre>\n");
  page << "<p>A teacher checks this report against a new run of its lab with <code>polycryst-batch --verify</code> "
          "and the report's file name.</p>\n</section>\n";
}

// Mean, sd and se, blank where they do not exist.
void SpreadCells(Page& page, const std::string& name, const Spread& s, int decimals) {
  // sd and se take one decimal more than the mean: n's mean has 3 decimals, its sd and se 4.
  page.Cell(name + " mean", s.count > 0 ? Fixed(s.mean, decimals) : "");
  page.Cell(name + " sd", s.sd ? Fixed(*s.sd, decimals + 1) : "");
  page.Cell(name + " se", s.se ? Fixed(*s.se, decimals + 1) : "");
}

void WriteStatistics(Page& page, std::span<const RunSummary> summaries) {
  page << "<section id=\"statistics\">\n<h2>Statistics</h2>\n"
       << "<p>Over the repeats of each line: the mean, the sample standard deviation (sd) and the standard error of "
          "the mean (se = sd / &#8730;count). n and log K are taken over the repeats whose fit gave n &gt; 0, t½ (the "
          "time at which X = 0.5) over those that reached X = 0.5, t* and X* (at the rate maximum) over those that "
          "have a rate maximum, which cylindrites lack. A blank cell is a figure that does not exist.</p>\n";
  page.Open("statistics table");
  // Two header rows: each figure's heading spans its three columns above mean, sd and se, and the
  // first three columns span both rows.
  page << "<table id=\"lab-statistics\">\n<thead>\n<tr><th rowspan=\"2\">Line</th><th rowspan=\"2\">Conditions</th>"
       << "<th rowspan=\"2\">Repeats</th>";
  for (const Figure& figure : StatisticsFigures) page << "<th colspan=\"3\">" << figure.heading << "</th>";
  page << "</tr>\n<tr>";
  for (std::size_t i = 0; i < std::size(StatisticsFigures); ++i) page << "<th>mean</th><th>sd</th><th>se</th>";
  page << "</tr>\n</thead>\n<tbody>\n";
  for (const RunSummary& s : summaries) {
    const std::string row = "statistics table line " + std::to_string(s.run);
    page.Open(row);
    page << "<tr>";
    page.Cell(row, std::to_string(s.run));
    page.Cell(row + " conditions", Escaped(LineConditions(s.conditions)), "text");
    page.Cell(row + " repeats", std::to_string(s.repeats));
    for (const Figure& figure : StatisticsFigures) {
      SpreadCells(page, row + " " + std::string(figure.key), s.*figure.spread, figure.decimals);
    }
    page << "</tr>\n";
    page.Close();
  }
  page << "</tbody>\n</table>\n";
  page.Close();
  page << "</section>\n";
}

void WriteTheory(Page& page, std::span<const RunSummary> summaries) {
  page << "<section id=\"theory\">\n<h2>Theory</h2>\n"
       << "<p>With all nuclei present at the start and growing at G = 1 cell per time unit in a field of A cells, "
          "spherulites give n = 2 and K = &#960; N G&#178; / A, cylindrites n = 1 and K = 2 h N G / A, and the half "
          "time is t½ = (ln 2 / K)<sup>1/n</sup>. K's unit depends on n, so the log K set beside the theory's is the "
          "one fitted again with n held at the theory's (n fixed). The differences are the mean's minus the "
          "theory's, for t½ in per cent of the theory's.</p>\n";
  page.Open("theory table");
  page << "<table id=\"lab-theory\">\n<thead>\n<tr><th rowspan=\"2\">Line</th><th rowspan=\"2\">Conditions</th>"
       << "<th rowspan=\"2\">n, theory</th><th colspan=\"5\">log K</th><th colspan=\"4\">t½</th></tr>\n"
       << "<tr><th>theory</th><th>mean, n fixed</th><th>sd</th><th>se</th><th>difference</th>"
       << "<th>theory</th><th>mean</th><th>se</th><th>difference</th></tr>\n</thead>\n<tbody>\n";
  for (const RunSummary& s : summaries) {
    const AvramiTheory t = TheoryOf(s.conditions);
    const std::string row = "theory table line " + std::to_string(s.run);
    const auto logKDifference = LogKDifference(s, t);
    const auto tHalfDifference = THalfDifference(s, t);
    page.Open(row);
    page << "<tr>";
    page.Cell(row, std::to_string(s.run));
    page.Cell(row + " conditions", Escaped(LineConditions(s.conditions)), "text");
    // The theory's n shows without decimals, its log K with the fixed-n figure's 3, t½ with 1, and
    // the se of the mean t½ with 2.
    page.Cell(row + " theory n", Fixed(t.n, 0));
    page.Cell(row + " theory logk", Fixed(t.logK, FixedNFigure.decimals));
    SpreadCells(page, row + " " + std::string(FixedNFigure.key), s.logKFixedN, FixedNFigure.decimals);
    page.Cell(row + " theory logk_difference", logKDifference ? Signed(*logKDifference, FixedNFigure.decimals) : "");
    page.Cell(row + " theory thalf", Fixed(t.tHalf, 1));
    page.Cell(row + " thalf mean", MeanOf(s.tHalf) ? Fixed(s.tHalf.mean, 1) : "");
    page.Cell(row + " thalf se", s.tHalf.se ? Fixed(*s.tHalf.se, 2) : "");
    // The relative difference shows in per cent with a sign: 0.1234 gives +12.3 %.
    page.Cell(row + " theory thalf_difference", tHalfDifference ? Signed(100 * *tHalfDifference, 1) + " %" : "");
    page << "</tr>\n";
    page.Close();
  }
  page << "</tbody>\n</table>\n";
  page.Close();
  page << "</section>\n";
}

// The <svg> element of an SVG document, without the XML declaration before it, which
// may stand only at the start of a file.
std::string_view SvgElement(std::string_view svg) {
  const std::size_t start = svg.find("<svg");
  // Without an <svg the view is empty, and the figure gets no picture.
  if (start == std::string_view::npos) return {};
  // From the first <svg on; the loop below trims trailing line breaks and blanks so that the
  // page's own line break follows the element.
  svg.remove_prefix(start);
  while (!svg.empty() && (svg.back() == '\n' || svg.back() == ' ')) svg.remove_suffix(1);
  return svg;
}

// The ids of an SVG and the references to them, given a prefix: each SVG numbers its
// clip paths from 1, and in one page an id names one element only.
std::string WithPrefixedIds(std::string_view svg, const std::string& prefix) {
  std::string out;
  // Each step finds the earliest of the three patterns from at, then copies the text up to it, the
  // pattern and the prefix. With prefix "plot2-", id="clip1" becomes id="plot2-clip1" and
  // url(#clip1) becomes url(#plot2-clip1). The patterns begin with different characters, so two
  // never tie, and an id is matched only after a blank.
  for (std::size_t at = 0; at < svg.size();) {
    std::size_t next = std::string_view::npos;
    std::string_view found;
    for (const std::string_view reference :
         {std::string_view(" id=\""), std::string_view("url(#"), std::string_view("href=\"#")}) {
      const std::size_t where = svg.find(reference, at);
      if (where < next) {
        next = where;
        found = reference;
      }
    }
    if (next == std::string_view::npos) {
      out += svg.substr(at);
      break;
    }
    out += svg.substr(at, next - at);
    out += found;
    out += prefix;
    at = next + found.size();
  }
  return out;
}

void WritePlots(Page& page, std::span<const LabReportPlot> plots) {
  if (plots.empty()) return;
  page << "<section id=\"plots\">\n<h2>Plots</h2>\n";
  // The prefix is plotN- by the plot's place from 1, so no two plots share an id.
  for (std::size_t i = 0; i < plots.size(); ++i) {
    const std::string name = "plot " + std::to_string(i + 1);
    page.Open(name);
    page << "<figure class=\"plot\">\n<h3>" << Escaped(plots[i].heading) << "</h3>\n<p>"
         << Escaped(plots[i].description) << "</p>\n"
         << WithPrefixedIds(SvgElement(plots[i].svg), "plot" + std::to_string(i + 1) + "-") << "\n</figure>\n";
    page.Close();
  }
  page << "</section>\n";
}

void WritePictures(Page& page, const LabReport& r, std::span<const RunSummary> summaries) {
  // Picture i goes with summaries[i], the lines in order. With fewer pictures than lines, the text
  // says how many are shown; with none, there is no section.
  const std::size_t shown = std::min(r.pictures.size(), summaries.size());
  if (shown == 0) return;
  page << "<section id=\"pictures\">\n<h2>Field pictures</h2>\n<p>The field at the end of the first repeat of ";
  page << (shown == summaries.size() ? std::string("each line")
                                     : "each of the first " + std::to_string(shown) + " of the " +
                                           std::to_string(summaries.size()) + " lines");
  page << ", which started from seed " << std::to_string(r.setup.seed) << ".</p>\n<div class=\"fields\">\n";
  for (std::size_t i = 0; i < shown; ++i) {
    const std::string line = "line " + std::to_string(summaries[i].run);
    const std::string conditions = Escaped(LineConditions(summaries[i].conditions));
    page.Open(line + " picture");
    // Base64 digits hold no quote, so the src ends at the first '"', which is where ReadPictures
    // stops.
    page << "<figure class=\"field\">" << PictureOpen << Base64(r.pictures[i]) << "\" alt=\"The field of " << line
         << " (" << conditions << ") at the end of its first repeat\"/><figcaption>Line "
         << std::to_string(summaries[i].run) << ": " << conditions << "</figcaption></figure>\n";
    page.Close();
  }
  page << "</div>\n</section>\n";
}

void WriteRuns(Page& page, const LabReport& r) {
  page << "<section id=\"runs\">\n<h2>Every run</h2>\n"
       << "<p>Each run with the seed it started from: Tend, marked &gt; where the run stopped at its step limit, "
          "n and log K of its fit, t½, t* and X*"
       << (r.theory ? ", and log K fitted again with n held at the theory's" : "")
       << ". A blank cell is a figure that does not exist.</p>\n";
  page.Open("runs table");
  page << "<table id=\"lab-runs\">\n<thead>\n<tr><th>Line</th><th>Repeat</th><th>Seed</th><th>Tend</th>";
  for (const Figure& figure : StatisticsFigures) page << "<th>" << figure.heading << "</th>";
  if (r.theory) page << "<th>" << FixedNFigure.heading << "</th>";
  page << "</tr>\n</thead>\n<tbody>\n";
  // Limited as LabData's runs array is, so the table and the data hold the same runs.
  const std::size_t shown = std::min<std::size_t>(r.records.size(), LabReportRunRows);
  for (std::size_t i = 0; i < shown; ++i) {
    const RunRecord& run = r.records[i];
    const std::string row = "runs table line " + std::to_string(run.run) + " repeat " + std::to_string(run.repeat);
    page.Open(row);
    page << "<tr>";
    page.Cell(row, std::to_string(run.run));
    page.Cell(row + " repeat", std::to_string(run.repeat));
    page.Cell(row + " seed", run.seed ? std::to_string(*run.seed) : "");
    // Tend is marked &gt; for a run stopped at its step limit; a run's values take one decimal
    // more than the statistics' means.
    page.Cell(row + " tend", (run.figures.atStepLimit ? "&gt;" : "") + Fixed(run.figures.tend, TendDecimals));
    const auto valueCell = [&](const Figure& figure) {
      const std::optional<double>& v = run.figures.*figure.value;
      page.Cell(row + " " + std::string(figure.key), v ? Fixed(*v, figure.decimals + 1) : "");
    };
    for (const Figure& figure : StatisticsFigures) valueCell(figure);
    if (r.theory) valueCell(FixedNFigure);
    page << "</tr>\n";
    page.Close();
  }
  page << "</tbody>\n</table>\n";
  page.Close();
  if (r.records.size() > shown) {
    page << "<p>The table shows the first " << std::to_string(shown) << " of the " << std::to_string(r.records.size())
         << " runs; the runs CSV that the command above writes has them all.</p>\n";
  }
  page << "</section>\n";
}

// Sections go in a fixed order, Theory only with the theory flag and the data last. FirstMismatch
// renders a rerun through here too and compares byte for byte, so all that is written here takes
// part in that comparison.
Page Render(const LabReport& r, std::span<const RunSummary> summaries) {
  Page page;
  WriteHead(page, r);
  WriteAbout(page, r);
  WriteNotes(page, r.notes);
  WriteLab(page, r);
  WriteStatistics(page, summaries);
  if (r.theory) WriteTheory(page, summaries);
  WritePlots(page, r.plots);
  WritePictures(page, r, summaries);
  WriteRuns(page, r);
  page.Open("lab data");
  // The data stands between a line feed after DataOpen and one before DataClose, the form that
  // FirstMismatch expects of a report's data text.
  page << DataOpen << "\n" << toolkit::WriteJson(LabData(r, summaries)) << "\n" << DataClose << "\n";
  page.Close();
  page << "</body>\n</html>\n";
  return page;
}

// ---- Reading a report back

// The data element, if there is one, and its text, if it is closed.
struct DataElement {
  bool found = false;
  std::optional<std::string_view> text;
};

DataElement FindData(std::string_view html) {
  const std::size_t open = html.find(DataOpen);
  if (open == std::string_view::npos) return {};
  const std::size_t start = open + DataOpen.size();
  // The first DataClose after the first DataOpen ends the element; the text includes the line
  // feeds that Render puts around the JSON.
  const std::size_t close = html.find(DataClose, start);
  if (close == std::string_view::npos) return {true, std::nullopt};
  return {true, html.substr(start, close - start)};
}

// The members of the data that give the lab and its texts, each checked; the first
// that is missing or wrong stops it.
class DataReader {
 public:
  // data_ is a reference, so the reader must not outlive the JSON it reads.
  explicit DataReader(const JsonValue& data) : data_(data) {}

  // Each reader returns true and sets into on success. On failure it leaves into unchanged and
  // records why, so a chain of them joined by && stops at the first bad member and names it.
  bool Text(std::string_view key, std::string& into) {
    const JsonValue* v = data_.Find(key);
    if (!v || !v->As<std::string>()) return Fail(key, "missing or not a text");
    into = *v->As<std::string>();
    return true;
  }
  bool Flag(std::string_view key, bool& into) {
    const JsonValue* v = data_.Find(key);
    if (!v || !v->As<bool>()) return Fail(key, "missing or not true or false");
    into = *v->As<bool>();
    return true;
  }
  // A number from low to high; whole: an integer.
  bool Number(std::string_view key, double low, double high, bool whole, double& into) {
    const JsonValue* v = data_.Find(key);
    const double* d = v ? v->As<double>() : nullptr;
    // An integer is a value that survives a round trip through int64: 3.0 passes, 2.5 fails. The
    // range test comes first, so only values within low..high reach the cast.
    if (!d || *d < low || *d > high || (whole && *d != static_cast<double>(static_cast<std::int64_t>(*d)))) {
      return Fail(key, std::string(whole ? "not an integer" : "not a number") + " from " + Shortest(low) + " to " +
                           Shortest(high));
    }
    into = *d;
    return true;
  }
  const std::string& Reason() const { return reason_; }

 private:
  bool Fail(std::string_view key, const std::string& why) {
    reason_ = std::string(key) + ": " + why;
    return false;
  }
  const JsonValue& data_;
  std::string reason_;
};

// The texts and the lab; the reason when they are no lab.
std::optional<std::string> ReadLab(const JsonValue& data, LabReport& report) {
  const JsonValue* format = data.Find("format");
  // A missing format member, or any value but this text, means the JSON is other data.
  if (!format || *format != JsonValue(std::string(DataFormat))) return "not the data of a lab report";
  const JsonValue* version = data.Find("format_version");
  if (!version || *version != JsonValue(DataFormatVersion)) {
    return "a data format this program does not know (it reads version " + std::to_string(DataFormatVersion) + ")";
  }
  DataReader read(data);
  std::string plate;
  double repeats = 0, seed = 0;
  LabSetup& setup = report.setup;
  const bool ok =
      read.Text("title", report.title) && read.Text("student", report.student) && read.Text("notes", report.notes) &&
      read.Text("date", report.date) && read.Text("version", report.version) && read.Text("lines", report.linesText) &&
      read.Text("plate", plate) && read.Number("repeats", MinLabRepeats, MaxLabRepeats, true, repeats) &&
      read.Number("seed", 0, 4294967295.0, true, seed) &&
      read.Number("fit_from", MinFitFrom, MaxFitFrom, false, setup.fitFrom) &&
      read.Number("fit_limit", MinFitLimit, MaxFitLimit, false, setup.fitLimit) && read.Flag("theory", report.theory);
  if (!ok) return read.Reason();
  // plate was only read as text above; here it must be off or on.
  if (plate != "off" && plate != "on") return "plate: not off or on";
  setup.repeats = static_cast<int>(repeats);
  setup.seed = static_cast<std::uint32_t>(seed);
  // The lines are parsed again from their text, so the setup's lines are what that text says, each
  // given the report's plate.
  const LabParseResult lines = ParseLabLines(report.linesText);
  if (lines.error) return "lines: " + lines.error->Message();
  setup.lines = lines.lines;
  for (LabLine& line : setup.lines) line.conditions.plate = plate == "on" ? sim::Plate::On : sim::Plate::Off;
  return std::nullopt;
}

// The pictures' bytes in their order; one that is not what Base64 writes is empty.
std::vector<std::string> ReadPictures(std::string_view html) {
  std::vector<std::string> pictures;
  // Each search starts past the last prefix, so the loop moves on, and a src without a closing
  // quote runs to the end of the page. A picture that does not decode stays in its place as empty
  // bytes, so the pictures keep their lines' order.
  for (std::size_t at = html.find(PictureOpen); at != std::string_view::npos; at = html.find(PictureOpen, at)) {
    at += PictureOpen.size();
    const std::size_t end = std::min(html.find('"', at), html.size());
    pictures.push_back(FromBase64(html.substr(at, end - at)).value_or(std::string()));
  }
  return pictures;
}

// ---- Comparing with the rerun

std::string Joined(const std::string& name, std::string_view part) {
  return name.empty() ? std::string(part) : name + " " + std::string(part);
}

// An element of the data's arrays by its line and repeat: "line 3 repeat 7".
std::string Label(const JsonValue& element, const std::string& arrayName, std::size_t index) {
  const JsonValue* line = element.Find("line");
  if (!line || !line->As<double>()) return Joined(arrayName, std::to_string(index + 1));
  std::string label = "line " + Fixed(*line->As<double>(), 0);
  if (const JsonValue* repeat = element.Find("repeat"); repeat && repeat->As<double>()) {
    label += " repeat " + Fixed(*repeat->As<double>(), 0);
  }
  return label;
}

// A figure of the rerun and the report's: the same to nine significant digits. The last
// of seventeen differ between builds (a page's wasm and a desktop's libm round a
// logarithm apart), which is no edit: an edit shows in the four digits the tables give.
bool SameFigure(double expected, double found) {
  // Exact equality comes first and covers zeros and equal infinities. Otherwise the gap may be at
  // most 1e-9 of the larger magnitude: 1 and 1.0000000005 match, while 1 and 1.000000002 do not.
  return expected == found || std::abs(expected - found) <= 1e-9 * std::max(std::abs(expected), std::abs(found));
}

// The first member or element, depth first, where found differs from expected.
std::optional<std::string> DataMismatch(const JsonValue& expected, const JsonValue* found, const std::string& name) {
  // The variant index compares the JSON types, so a missing member or a number found as a text
  // names this place. After this test, the As calls on found below cannot fail.
  if (!found || found->data.index() != expected.data.index()) return name;
  if (const double* figure = expected.As<double>()) {
    return SameFigure(*figure, *found->As<double>()) ? std::nullopt : std::optional<std::string>(name);
  }
  if (const JsonObject* object = expected.As<JsonObject>()) {
    // Object members are matched by key, not by place: each expected member is checked first, then
    // any member that only the found object has is named.
    for (const toolkit::JsonMember& m : *object) {
      if (auto mismatch = DataMismatch(m.value, found->Find(m.key), Joined(name, m.key))) return mismatch;
    }
    for (const toolkit::JsonMember& m : *found->As<JsonObject>()) {
      if (!expected.Find(m.key)) return Joined(name, m.key);
    }
    return std::nullopt;
  }
  if (const JsonArray* array = expected.As<JsonArray>()) {
    const JsonArray& foundArray = *found->As<JsonArray>();
    // Arrays match element by element; a missing element is named by its label, and the first
    // extra element found is named after the loop.
    for (std::size_t i = 0; i < array->size(); ++i) {
      const JsonValue* element = i < foundArray.size() ? &foundArray[i] : nullptr;
      if (auto mismatch = DataMismatch((*array)[i], element, Label((*array)[i], name, i))) return mismatch;
    }
    if (foundArray.size() > array->size()) return Label(foundArray[array->size()], name, array->size());
    return std::nullopt;
  }
  // Texts, flags and null must be exactly equal.
  if (expected != *found) return name;
  return std::nullopt;
}

}  // namespace

std::string LabReportHtml(const LabReport& report) {
  // The records must hold each line's repeats together, as Summarise groups them.
  const std::vector<RunSummary> summaries = Summarise(report.records);
  return Render(report, summaries).Text();
}

LabReportReading ReadLabReport(std::string_view html) {
  LabReportReading reading;
  const DataElement element = FindData(html);
  // Without a data element, the reading goes back as it was made. Once one is found, the status
  // stays BadLabData until every check passes, and the pictures are read only then.
  if (!element.found) return reading;
  reading.status = LabReportStatus::BadLabData;
  if (!element.text) {
    reading.reason = "the lab data is not closed";
    return reading;
  }
  const toolkit::JsonReadResult data = toolkit::ReadJson(*element.text);
  if (!data.value) {
    reading.reason = "the lab data is not JSON: " + data.error;
    return reading;
  }
  if (auto reason = ReadLab(*data.value, reading.report)) {
    reading.reason = std::move(*reason);
    return reading;
  }
  reading.report.pictures = ReadPictures(html);
  reading.status = LabReportStatus::Read;
  return reading;
}

std::optional<std::string> FirstMismatch(std::string_view html, const LabReport& rerun) {
  const std::vector<RunSummary> summaries = Summarise(rerun.records);
  // The data first, where every figure has a name.
  const DataElement element = FindData(html);
  // A report whose data is missing, not closed or not JSON is named "lab data".
  if (!element.text) return "lab data";
  const toolkit::JsonReadResult found = toolkit::ReadJson(*element.text);
  if (!found.value) return "lab data";
  if (auto mismatch = DataMismatch(LabData(rerun, summaries), &*found.value, "")) {
    // An empty name means the top-level value itself differs.
    return mismatch->empty() ? "lab data" : *mismatch;
  }
  // Written as the program writes it, whichever build did.
  if (*element.text != "\n" + toolkit::WriteJson(*found.value) + "\n") return "lab data";
  // Then the page, byte for byte, but for the data, which matched above figure by figure.
  const Page page = Render(rerun, summaries);
  const std::string& expected = page.Text();
  const DataElement own = FindData(expected);
  // Render always writes the data element, so own.text exists; its offset in the rerun's page is
  // where the report's data text goes in instead.
  const std::size_t dataStart = static_cast<std::size_t>(own.text->data() - expected.data());
  std::string withFoundData = expected;
  withFoundData.replace(dataStart, own.text->size(), *element.text);
  // offset is the first byte where the spliced page and the report differ.
  const auto offset = static_cast<std::size_t>(
      std::mismatch(withFoundData.begin(), withFoundData.end(), html.begin(), html.end()).first -
      withFoundData.begin());
  if (offset == withFoundData.size() && offset == html.size()) return std::nullopt;
  // Named by the element whose text or tag the difference lies in (the last '>' before
  // it): text put in before a part, which may begin as the part does, is no change of it.
  const std::size_t at = offset < dataStart ? offset : offset - element.text->size() + own.text->size();
  // The last '>' before the difference ends the tag of the element it lies in, which NameAt names;
  // a difference at the very start has no tag before it.
  if (const std::size_t tag = at == 0 ? std::string::npos : expected.rfind('>', at - 1); tag != std::string::npos) {
    if (auto name = page.NameAt(tag)) return *name;
  }
  // Otherwise the difference is given by its line in the report, counting the line feeds before
  // it, from 1.
  const auto line = std::count(html.begin(), html.begin() + static_cast<std::ptrdiff_t>(offset), '\n') + 1;
  return "report text at line " + std::to_string(line);
}

std::vector<LabReportPlot> LabReportPlots(std::span<const LabLineSeries> lines, std::span<const RunRecord> records,
                                          bool theory) {
  const LabPlotData data{{lines.begin(), lines.end()}, {records.begin(), records.end()}};
  struct Plot {
    LabPlotKind kind;
    const char* description;
  };
  std::vector<LabReportPlot> plots;
  // The three plots come in the order Avrami, half time, exponent, each 640 by 480 as LabPlotWidth
  // and LabPlotHeight, each with a description that the page shows under its heading.
  for (const Plot p : {Plot{LabPlotKind::Avrami, "log10(-ln(1 - X)) against log10 t for the first repeat of each "
                                                 "line, with its fitted straight line over the fit range."},
                       Plot{LabPlotKind::HalfTime, "The mean log10 of the half time, with bars of one sd over the "
                                                   "repeats, against log10 N, and each series' least-squares slope."},
                       Plot{LabPlotKind::Exponent, "The mean Avrami exponent n of each line, with bars of one sd "
                                                   "over the repeats."}}) {
    plots.push_back({std::string(LabPlotTitle(p.kind)), p.description,
                     LabPlotSvg(p.kind, data, 640, 480, theory)});
  }
  return plots;
}

}  // namespace polycryst::analysis
