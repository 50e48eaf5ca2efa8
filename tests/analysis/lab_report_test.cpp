/*
 * Tests the HTML lab report end to end: a small two-line lab is run once per seed through the
 * experiment runner, rendered with LabReportHtml, and parsed back as XML to check that the page is
 * self-contained, shows the student's text only as text, and embeds JSON data that ReadLabReport
 * turns back into the same setup, pictures and figures. The helpers build the report, find
 * elements by name or id, read the embedded data, and splice edits into the raw HTML. Those edited
 * pages drive FirstMismatch against a rerun of the lab the data names, and drive ReadLabReport's
 * rejection of pages that hold no usable lab data.
 */
#include "analysis/lab_report.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "analysis/theory.hpp"
#include "support/xml_reader.hpp"
#include "toolkit/json.hpp"
#include "toolkit/svg_canvas.hpp"

namespace polycryst::analysis {
namespace {

using polycryst::testing::AllElements;
using polycryst::testing::ParseXml;
using polycryst::testing::XmlElement;
using toolkit::JsonArray;
using toolkit::JsonValue;

// What a student may type, in every way that could break a page: markup, the end of a
// script, a comment, entities, control characters and bytes that are not UTF-8.
const std::string Student = "Ann </script><!-- & \"x\" <b>\x01\xff\x1b[2J";
// Student as the report is expected to show it: the markup characters stay as plain text, and each
// of the three bytes after "<b>" becomes one and the same three-byte sequence, with the rest
// unchanged.
const std::string StudentShown = "Ann </script><!-- & \"x\" <b>\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd[2J";
// Mixes CRLF and LF endings with a line of only a space and a tab; the notes test expects two
// paragraphs, so that blank-looking line separates paragraphs while the CRLF inside the first
// paragraph joins its lines.
const std::string Notes = "first </p> para\r\nline two\n\n \t\nsecond & last\r\n";

// A small lab of both modes, quick to run: a spherulite line and a cylindrite line that
// stops at its step limit.
LabSetup SmallLab() {
  LabSetup lab;
  // Only the parsed lines are kept; the first number after "cylindrite:" is the nuclei count N, as
  // the bad-line reader case shows.
  lab.lines = ParseLabLines("spherulite:25 field=500\ncylindrite:20:10 field=500\n").lines;
  lab.repeats = 3;
  lab.seed = 5;
  lab.fitFrom = 0.1;
  // The reader accepts fit_limit only from 0.9 to 0.99999, and the data writes this value as
  // 0.94999999999999996, the text the reader cases search for.
  lab.fitLimit = 0.95;
  return lab;
}

// The lab's records as a front end gets them, kept by seed: the edits of a report run
// the same lab again and again.
const std::vector<RunRecord>& Records(const LabSetup& lab) {
  // Keyed by seed alone, so any setup with the same seed gets the same records; the tests rely on
  // every reread lab differing from SmallLab in its seed at most.
  static std::map<std::uint32_t, std::vector<RunRecord>> bySeed;
  std::vector<RunRecord>& records = bySeed[lab.seed];
  if (records.empty()) {
    runs::Experiment experiment(1);
    for (int job = 0; job < LabJobCount(lab); ++job) records.push_back(RunLabJob(experiment, lab, job).record);
  }
  return records;
}

// With a clip path, whose id every SVG numbers from 1.
std::string PlotSvg(std::string_view text) {
  // Each canvas numbers its clip path from 1, so both plots start with the same local id, and the
  // report must prefix them to keep ids unique on the page.
  toolkit::SvgCanvas canvas(200, 40);
  canvas.Rectangle(0, 0, 200, 40);
  canvas.ClipTo(toolkit::PixelArea{1, 1, 199, 39});
  canvas.TextOut(4, 4, text);
  return canvas.Document();
}

// Drawn again the same way for a rerun, as a front end draws its plots.
std::vector<LabReportPlot> Plots() {
  // The first title and text hold '<' and '&' to check escaping; the "a plot" edit case looks for
  // this text in its escaped form, "n = 2 &lt; 3".
  return {{"Plot <1> & co", "What the first plot shows.", PlotSvg("n = 2 < 3 & so on")},
          {"Plot 2", "The second.", PlotSvg("log K")}};
}

// Fills every field the report writes; the data reads the date and version back unchanged, and
// `theory` switches the theory section and the fixed-n columns on or off.
LabReport SmallReport(bool theory = true) {
  LabReport r;
  r.student = Student;
  r.notes = Notes;
  r.date = "2026-12-13";
  r.version = "0.1.0";
  r.linesText = "# two lines\nspherulite:25 field=500\ncylindrite:20:10 field=500\n";
  r.setup = SmallLab();
  r.records = Records(r.setup);
  r.theory = theory;
  r.plots = Plots();
  // Not PNG files: the report does not look inside them. Their lengths give both
  // paddings of Base64.
  r.pictures = {std::string("\x89PNG\r\n\x1a\n\0\xff", 10), std::string("\x89PNG\r\n\x1a\n\0\xfe\x01", 11)};
  return r;
}

const std::string& SmallHtml() {
  // Rendered once and kept for the whole test process; tests that change any option render their
  // own page.
  static const std::string html = LabReportHtml(SmallReport());
  return html;
}

XmlElement Parsed(const std::string& html) {
  std::string error;
  const std::optional<XmlElement> root = ParseXml(html, error);
  // On a parse error the test fails with the parser's message but carries on with a default
  // element, so later lookups find nothing.
  EXPECT_TRUE(root) << error;
  return root.value_or(XmlElement{});
}

std::vector<const XmlElement*> Named(const XmlElement& root, std::string_view name) {
  // Results keep the order of AllElements, which the tests rely on when they index them, as with
  // figures[0] or the first dd.
  std::vector<const XmlElement*> found;
  for (const XmlElement* e : AllElements(root)) {
    if (e->name == name) found.push_back(e);
  }
  return found;
}

const XmlElement* WithId(const XmlElement& root, std::string_view id) {
  for (const XmlElement* e : AllElements(root)) {
    // Returns the first match; several callers dereference the result unchecked, so the id must be
    // present.
    if (e->attributes.contains("id") && e->attributes.at("id") == id) return e;
  }
  return nullptr;
}

toolkit::JsonValue Data(const XmlElement& root) {
  const XmlElement* script = WithId(root, "polycryst-lab");
  EXPECT_TRUE(script);
  // An absent script is read as empty text so that the failure shows up in the JSON error as well;
  // a null JsonValue is returned if reading fails.
  toolkit::JsonReadResult read = toolkit::ReadJson(script ? script->text : "");
  EXPECT_TRUE(read.value) << read.error;
  if (!read.value) return {};
  return std::move(*read.value);
}

// The rows of a table's body, each its cells' text.
std::vector<std::vector<std::string>> BodyRows(const XmlElement& table) {
  std::vector<std::vector<std::string>> rows;
  for (const XmlElement* e : AllElements(table)) {
    // Only rows whose first child is a td count, which skips header rows of th cells; every child
    // is then taken as a cell.
    if (e->name != "tr" || e->children.empty() || e->children[0].name != "td") continue;
    rows.emplace_back();
    for (const XmlElement& cell : e->children) rows.back().push_back(cell.text);
  }
  return rows;
}

TEST(LabReport, OneDocumentThatNeedsNothingOutsideItself) {
  const std::string& html = SmallHtml();
  // The first line of the page carries the XHTML namespace, so the scheme check below meets an
  // "http:" that must be preceded by xmlns=".
  ASSERT_TRUE(html.starts_with("<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">"));
  const XmlElement root = Parsed(html);  // well-formed: the SVGs' XML declarations left out
  EXPECT_EQ(root.name, "html");

  // No address but the namespaces', no element or rule that fetches anything.
  for (const std::string_view scheme : {"http:", "https:"}) {
    // Every http: or https: must directly follow xmlns=", so namespace declarations are the only
    // addresses allowed on the page.
    for (std::size_t at = html.find(scheme); at != std::string::npos; at = html.find(scheme, at + 1)) {
      EXPECT_EQ(html.substr(at - 7, 7), "xmlns=\"") << html.substr(at - 20, 60);
    }
  }
  for (const std::string_view fetches : {"@import", "<link", "<iframe", "<object", "<embed"}) {
    EXPECT_EQ(html.find(fetches), std::string::npos) << fetches;
  }
  for (std::size_t at = html.find("url("); at != std::string::npos; at = html.find("url(", at + 1)) {
    // url( may only refer to a fragment of the page, as the plots' clip-path references do.
    EXPECT_EQ(html[at + 4], '#') << html.substr(at, 30);  // a part of the page itself
  }
  for (const XmlElement* e : AllElements(root)) {
    EXPECT_FALSE(e->attributes.contains("href")) << e->name;
    // Pictures are inlined as Base64 data URIs, and no element links anywhere.
    if (e->attributes.contains("src")) {
      EXPECT_TRUE(e->attributes.at("src").starts_with("data:image/png;base64,"));
    }
  }
  const auto scripts = Named(root, "script");
  ASSERT_EQ(scripts.size(), 1u);
  // The single script holds JSON data, not code.
  EXPECT_EQ(scripts[0]->attributes.at("type"), "application/json");

  // The plots inline, each with its heading and paragraph, and each an XML document of
  // its own; the pictures with their alt texts.
  const auto svgs = Named(root, "svg");
  ASSERT_EQ(svgs.size(), 2u);
  for (const XmlElement* svg : svgs) EXPECT_EQ(svg->attributes.at("xmlns"), "http://www.w3.org/2000/svg");
  for (std::size_t at = html.find("<svg"); at != std::string::npos; at = html.find("<svg", at + 1)) {
    std::string error;
    // Each svg, cut out from its tag to just past its "</svg>", must parse on its own as well.
    EXPECT_TRUE(ParseXml(html.substr(at, html.find("</svg>", at) + 6 - at), error)) << error;
  }
  // In one page an id names one element: each plot refers to its own clip path.
  std::set<std::string> ids;
  for (const XmlElement* e : AllElements(root)) {
    if (e->attributes.contains("id")) {
      EXPECT_TRUE(ids.insert(e->attributes.at("id")).second) << e->attributes.at("id");
    }
  }
  for (std::size_t k = 0; k < svgs.size(); ++k) {
    // The report renames the canvas's "clip1" into "plotK-clip1", with K counting plots from 1,
    // and points the plot's only group at it.
    const std::string own = "url(#plot" + std::to_string(k + 1) + "-clip1)";
    const auto groups = Named(*svgs[k], "g");
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->attributes.at("clip-path"), own);
    EXPECT_TRUE(ids.contains("plot" + std::to_string(k + 1) + "-clip1"));
  }
  const auto figures = Named(root, "figure");
  // Two plot figures followed by two picture figures; the parser unescapes the title, so it
  // compares equal to the raw one.
  ASSERT_EQ(figures.size(), 4u);
  EXPECT_EQ(figures[0]->children[0].text, "Plot <1> & co");
  EXPECT_EQ(figures[0]->children[1].text, "What the first plot shows.");
  const auto images = Named(root, "img");
  ASSERT_EQ(images.size(), 2u);
  // The alt text names the line's number and text, with "field=500" shown as "field 500", and the
  // first repeat.
  EXPECT_EQ(images[1]->attributes.at("alt"),
            "The field of line 2 (cylindrite:20:10, field 500) at the end of its first repeat");

  std::vector<std::string> headings;
  for (const XmlElement* h : Named(root, "h2")) headings.push_back(h->text);
  // Theory is listed because SmallReport turns it on by default.
  EXPECT_EQ(headings, (std::vector<std::string>{"Notes", "The lab", "Statistics", "Theory", "Plots", "Field pictures",
                                                "Every run"}));
  // Printed on A4 and Letter: page margins, nothing cut between pages, plots in the width.
  const std::string& style = Named(root, "style").at(0)->text;
  for (const std::string_view rule : {"@page { margin:", "tr, figure, pre, dl { break-inside: avoid;",
                                      "figure svg, figure img { display: block; max-width: 100%;"}) {
    EXPECT_NE(style.find(rule), std::string::npos) << rule;
  }
}

TEST(LabReport, TheStudentsTextIsShownAsText) {
  const XmlElement root = Parsed(SmallHtml());
  EXPECT_EQ(Named(root, "title").at(0)->text, "Avrami lab - " + StudentShown);
  EXPECT_EQ(Named(root, "dd").at(0)->text, StudentShown);
  const auto paragraphs = Named(*WithId(root, "notes"), "p");
  ASSERT_EQ(paragraphs.size(), 2u);
  // The CRLF line break inside the paragraph comes back as "\n" through the <br/>, and the "</p>"
  // stays text.
  EXPECT_EQ(paragraphs[0]->text, "first </p> para\nline two");  // a <br/> between the lines
  EXPECT_EQ(paragraphs[1]->text, "second & last");
  EXPECT_EQ(Named(root, "script").size(), 1u);
  const JsonValue data = Data(root);
  // The data keeps the student's name in its shown form, but the notes exactly as typed, CR
  // characters included.
  EXPECT_EQ(*data.Find("student"), JsonValue(StudentShown));
  EXPECT_EQ(*data.Find("notes"), JsonValue(Notes));
}

TEST(LabReport, TheDataHoldsTheLabAndEveryFigureShown) {
  const LabReport report = SmallReport();
  const LabReportReading reading = ReadLabReport(SmallHtml());
  ASSERT_EQ(reading.status, LabReportStatus::Read) << reading.reason;
  const LabReport& read = reading.report;
  EXPECT_EQ(read.linesText, report.linesText);
  ASSERT_EQ(read.setup.lines.size(), 2u);
  // The lines' conditions come back from the data, not from re-parsing the page's visible text.
  for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(read.setup.lines[i].conditions, report.setup.lines[i].conditions);
  EXPECT_EQ(read.setup.repeats, 3);
  EXPECT_EQ(read.setup.seed, 5u);
  EXPECT_EQ(read.setup.fitFrom, 0.1);
  EXPECT_EQ(read.setup.fitLimit, 0.95);
  EXPECT_TRUE(read.theory);
  EXPECT_EQ(read.pictures, report.pictures);
  EXPECT_EQ(read.date, "2026-12-13");
  EXPECT_EQ(read.version, "0.1.0");

  // Every figure as the records give it, bit for bit.
  const XmlElement root = Parsed(SmallHtml());
  const JsonValue data = Data(root);
  const std::vector<RunSummary> summaries = Summarise(report.records);
  const JsonArray& runs = *data.Find("runs")->As<JsonArray>();
  ASSERT_EQ(runs.size(), 6u);
  // Numbers in the data are compared as exact doubles, not as rounded text.
  EXPECT_EQ(*runs[4].Find("n"), JsonValue(*report.records[4].figures.n));
  EXPECT_EQ(*runs[4].Find("tstar"), JsonValue());  // a cylindrite has no rate maximum
  EXPECT_EQ(*runs[4].Find("at_step_limit"), JsonValue(true));
  const JsonValue& line2 = data.Find("statistics")->As<JsonArray>()->at(1);
  EXPECT_EQ(*line2.Find("logk")->Find("mean"), JsonValue(summaries[1].logK.mean));
  EXPECT_EQ(*line2.Find("thalf")->Find("se"), JsonValue(*summaries[1].tHalf.se));
  const AvramiTheory theory = TheoryOf(report.setup.lines[1].conditions);
  EXPECT_EQ(*line2.Find("theory")->Find("logk"), JsonValue(theory.logK));
  // The difference is the mean log K at the theory's n minus the theory's log K.
  EXPECT_EQ(*line2.Find("theory")->Find("logk_difference"), JsonValue(summaries[1].logKFixedN.mean - theory.logK));

  // The tables show the same figures, each in a column of its own.
  const auto statistics = BodyRows(*WithId(root, "lab-statistics"));
  ASSERT_EQ(statistics.size(), 2u);
  // Three leading cells and five figure groups of three make 18 cells; cell 6 shows the log K mean
  // to three decimals.
  ASSERT_EQ(statistics[1].size(), 3u + 5 * 3);
  EXPECT_EQ(statistics[1][1], "cylindrite:20:10, field 500");
  char expected[32];
  std::snprintf(expected, sizeof expected, "%.3f", summaries[1].logK.mean);
  EXPECT_EQ(statistics[1][6], expected);
  EXPECT_EQ(statistics[1][12], "");  // t*
  const auto theoryRows = BodyRows(*WithId(root, "lab-theory"));
  ASSERT_EQ(theoryRows.size(), 2u);
  EXPECT_EQ(theoryRows[0][2], "2");
  EXPECT_EQ(theoryRows[1][2], "1");
  const auto runRows = BodyRows(*WithId(root, "lab-runs"));
  ASSERT_EQ(runRows.size(), 6u);
  EXPECT_EQ(runRows[5][2], "7");               // repeat 3 from seed 5 + 3 - 1
  EXPECT_EQ(runRows[5][3].substr(0, 1), ">");  // stopped at its step limit
}

TEST(LabReport, WithoutTheTheoryNothingOfIt) {
  // The same records and setup as SmallHtml, with only the theory off.
  const std::string html = LabReportHtml(SmallReport(false));
  const XmlElement root = Parsed(html);
  EXPECT_FALSE(WithId(root, "theory"));
  EXPECT_FALSE(WithId(root, "lab-theory"));
  EXPECT_EQ(html.find("n fixed"), std::string::npos);
  EXPECT_EQ(html.find("logk_fixed_n"), std::string::npos);
  // Without the theory the runs table drops its fixed-n column, leaving nine cells per row.
  EXPECT_EQ(BodyRows(*WithId(root, "lab-runs"))[0].size(), 9u);
  const JsonValue data = Data(root);
  EXPECT_EQ(*data.Find("theory"), JsonValue(false));
  // Each statistics entry then has no theory member at all, not an empty one.
  EXPECT_FALSE(data.Find("statistics")->As<JsonArray>()->at(0).Find("theory"));
  EXPECT_FALSE(ReadLabReport(html).report.theory);
}

// The command runs the lab again, with its plate; one repeat is no --repeat 1 batch.
TEST(LabReport, TheCommandThatRunsTheLabAgain) {
  const auto command = [](const LabReport& r) {
    const XmlElement root = Parsed(LabReportHtml(r));
    // The second pre of the lab section holds the command.
    return Named(*WithId(root, "lab"), "pre").at(1)->text;
  };
  LabReport r = SmallReport();
  EXPECT_EQ(command(r),
            "polycryst-batch --seed 5 --repeat 3 --fit-from 0.1 --fit-limit 0.95 --lab lab.txt --stats stats.csv "
            "--runs runs.csv");
  // The plate is changed only in the records, not in setup.lines, yet the commands show "--plate
  // on": the command follows the records' conditions.
  r.setup.repeats = 1;
  for (RunRecord& record : r.records) record.conditions.plate = sim::Plate::On;
  // With one repeat, each line gets a command of its own carrying its field and spec, instead of
  // the --lab file used for several repeats.
  EXPECT_EQ(command(r),
            "polycryst-batch --seed 5 --fit-from 0.1 --fit-limit 0.95 --plate on --field 500 spherulite:25\n"
            "polycryst-batch --seed 5 --fit-from 0.1 --fit-limit 0.95 --plate on --field 500 cylindrite:20:10\n");
}

TEST(LabReport, TheFirstThousandRunsOfALargeLab) {
  LabReport r;
  r.setup.lines = ParseLabLines("spherulite:25\nspherulite:50\n").lines;
  r.setup.repeats = 700;
  r.linesText = "spherulite:25\nspherulite:50\n";
  for (int line = 1; line <= 2; ++line) {
    for (int repeat = 1; repeat <= 700; ++repeat) {
      // Seed equals the repeat number; apart from tend and n, the figures stay empty.
      RunRecord record{line, repeat, static_cast<std::uint32_t>(repeat), r.setup.lines[line - 1].conditions, {}};
      record.figures.tend = 100 + repeat;
      record.figures.n = 2 - repeat * 1e-4;
      r.records.push_back(record);
    }
  }
  const std::string html = LabReportHtml(r);
  const XmlElement root = Parsed(html);
  // Both the table and the runs data stop at 1000 rows, while run_count keeps the full 1400 and
  // the statistics still cover all 700 repeats of a line.
  EXPECT_EQ(BodyRows(*WithId(root, "lab-runs")).size(), 1000u);
  EXPECT_NE(html.find("<p>The table shows the first 1000 of the 1400 runs; the runs CSV that the command above "
                      "writes has them all.</p>"),
            std::string::npos);
  const JsonValue data = Data(root);
  EXPECT_EQ(data.Find("runs")->As<JsonArray>()->size(), 1000u);
  EXPECT_EQ(*data.Find("run_count"), JsonValue(1400));
  EXPECT_EQ(*data.Find("statistics")->As<JsonArray>()->at(1).Find("repeats"), JsonValue(700));
}

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  // Replaces only the first occurrence; if `from` is missing the test fails and the text comes
  // back unchanged.
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The text of cell `cell` (from 0) of the body row of table `id` that begins with
// `row`, replaced.
std::string CellReplaced(std::string html, std::string_view id, std::string_view row, int cell, std::string_view to) {
  // Searches for the row only after the table's opening tag, since the same row text can occur in
  // other tables.
  std::size_t at = html.find(row, html.find("<table id=\"" + std::string(id) + "\""));
  // Each step jumps past one "</td>"; for cell 3, three steps leave `at` on the fourth cell's
  // "<td>", and the next '>' marks the start of its content.
  for (int i = 0; i < cell; ++i) at = html.find("</td>", at) + 5;
  at = html.find('>', at) + 1;
  html.replace(at, html.find("</td>", at) - at, to);
  return html;
}

// The member `key` of the runs data's row that begins with `row`, given another number.
std::string RunDataReplaced(std::string html, std::string_view row, std::string_view key, std::string_view to) {
  const std::size_t line = html.find(row);
  // The offset adds the key's length plus 3 for the two quotes and the colon, so for "n" it skips
  // the four characters "n":.
  const std::size_t at = html.find("\"" + std::string(key) + "\":", line) + key.size() + 3;
  // The value ends at the next comma or brace, which suits numbers and null only, not strings or
  // objects.
  html.replace(at, html.find_first_of(",}", at) - at, to);
  return html;
}

// The report, edited as a student might, and checked against a rerun of the lab its
// data names: the first difference by its name.
TEST(FirstMismatch, NamesTheFirstThingTheRerunDoesNotGive) {
  const std::string& html = SmallHtml();
  const auto lineOf = [&](std::string_view text) {
    // The 1-based line number of the first occurrence of `text` in the unedited page, which is
    // where the insertion cases put their extra markup.
    return "report text at line " + std::to_string(std::count(html.begin(), html.begin() + html.find(text), '\n') + 1);
  };
  const std::string run2of2 = R"({"line":2,"repeat":3,)";
  // That run's n a few units in the last place away, as another build's logarithm gives it.
  const std::string nearly = [&] {
    const std::size_t at = html.find("\"n\":", html.find(run2of2)) + 4;
    double n = std::strtod(html.c_str() + at, nullptr);
    // Eight steps toward 10 move n eight units in the last place upward, and %.17g prints it so it
    // reads back as exactly that double.
    for (int i = 0; i < 8; ++i) n = std::nextafter(n, 10.0);
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", n);
    return std::string(text);
  }();
  struct Case {
    std::string what;
    std::string edited;
    std::optional<std::string> mismatch;
  };
  const Case cases[] = {
      {"nothing", html, std::nullopt},
      {"a run's figure in the data", RunDataReplaced(html, run2of2, "n", "1.01"), "line 2 repeat 3 n"},
      {"a run's figure as another build rounds it", RunDataReplaced(html, run2of2, "n", nearly), std::nullopt},
      {"a mean in the data", Replaced(html, R"("logk":{"count":3,"mean":-)", R"("logk":{"count":3,"mean":-1)"),
       "line 1 logk mean"},
      {"the seed in the data", Replaced(html, "\n  \"seed\":5,", "\n  \"seed\":6,"), "line 1 repeat 1 seed"},
      {"the theory turned off in the data", Replaced(html, "\"theory\":true", "\"theory\":false"),
       "line 1 repeat 1 logk_fixed_n"},
      {"a number of the data written otherwise", Replaced(html, "\"repeats\":3,\n", "\"repeats\":3.0,\n"), "lab data"},
      {"a cell of the statistics table", CellReplaced(html, "lab-statistics", "<tr><td>2</td>", 3, "1.000"),
       "statistics table line 2 n mean"},
      {"a cell of the theory table", CellReplaced(html, "lab-theory", "<tr><td>1</td>", 8, "46.5"),
       "theory table line 1 theory thalf"},
      {"a cell of the runs table", CellReplaced(html, "lab-runs", "<tr><td>1</td><td>2</td>", 6, "44.00"),
       "runs table line 1 repeat 2 thalf"},
      {"the seed shown", Replaced(html, "<dd>5: repeat i", "<dd>6: repeat i"), "seed"},
      {"the student's name shown", Replaced(html, "<dd>Ann ", "<dd>Bob "), "student"},
      {"a plot", Replaced(html, "n = 2 &lt; 3", "n = 3 &lt; 3"), "plot 1"},
      {"a picture that is not Base64", Replaced(html, "base64,iVBO", "base64,!VBO"), "line 1 picture"},
      {"a table hidden", Replaced(html, "</style>", "#lab-statistics { display: none; }\n</style>"),
       lineOf("</style>")},
      {"a table put in", Replaced(html, "<script type=", "<table><tr><td>2.000</td></tr></table>\n<script type="),
       lineOf("<script type=")},
      // A picture is taken as the report holds it: its bytes depend on the encoder.
      {"another picture", Replaced(html, "base64,iVBORw0KGgoA/w==", "base64,iVBORw0KGgoA/g=="), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LabReportReading reading = ReadLabReport(c.edited);
    // Every edit must still read as a lab report; only FirstMismatch should tell them apart.
    ASSERT_EQ(reading.status, LabReportStatus::Read) << reading.reason;
    LabReport rerun = reading.report;
    // Records and plots are redone from the setup that was read, as a front end would rerun the
    // lab.
    rerun.records = Records(rerun.setup);
    rerun.plots = Plots();
    EXPECT_EQ(FirstMismatch(c.edited, rerun), c.mismatch);
  }
}

TEST(ReadLabReport, OtherFilesAndDataThatNamesNoLab) {
  const std::string& html = SmallHtml();
  // Dropping the "</script>" that ends the data leaves the data unclosed.
  const std::string dataEnd = "\n</script>\n</body>";
  // Where the reader stops in the data, which begins after its element's tag.
  const std::size_t dataStart = html.find("id=\"polycryst-lab\">") + 19;
  const std::string notJson = Replaced(html, "\"repeats\":3,", "\"repeats\":3,,");
  struct Case {
    std::string what;
    std::string text;
    LabReportStatus status;
    std::string reason;
  };
  const Case cases[] = {
      {"empty", "", LabReportStatus::NoLabData, ""},
      {"another page", "<html><script type=\"application/json\">{}</script></html>", LabReportStatus::NoLabData, ""},
      {"not closed", Replaced(html, dataEnd, "\n</body>"), LabReportStatus::BadLabData, "the lab data is not closed"},
      {"not JSON", notJson, LabReportStatus::BadLabData,
       "the lab data is not JSON: byte " + std::to_string(notJson.find(",,") + 1 - dataStart) + ": a key expected"},
      {"another format", Replaced(html, "polycryst lab report", "polycryst lab"), LabReportStatus::BadLabData,
       "not the data of a lab report"},
      {"a later format", Replaced(html, "\"format_version\":1,", "\"format_version\":2,"), LabReportStatus::BadLabData,
       "a data format this program does not know (it reads version 1)"},
      {"no repeats", Replaced(html, "\"repeats\":3,", "\"repeats\":0,"), LabReportStatus::BadLabData,
       "repeats: not an integer from 1 to 1000"},
      {"a part of a repeat", Replaced(html, "\"repeats\":3,", "\"repeats\":2.5,"), LabReportStatus::BadLabData,
       "repeats: not an integer from 1 to 1000"},
      {"a negative seed", Replaced(html, "\"seed\":5,", "\"seed\":-1,"), LabReportStatus::BadLabData,
       "seed: not an integer from 0 to 4294967295"},
      {"a fit limit of 1", Replaced(html, "\"fit_limit\":0.94999999999999996", "\"fit_limit\":1"),
       LabReportStatus::BadLabData, "fit_limit: not a number from 0.9 to 0.99999"},
      {"no student", Replaced(html, "\"student\":", "\"pupil\":"), LabReportStatus::BadLabData,
       "student: missing or not a text"},
      {"a theory of words", Replaced(html, "\"theory\":true", "\"theory\":\"yes\""), LabReportStatus::BadLabData,
       "theory: missing or not true or false"},
      {"a plate of colour", Replaced(html, "\"plate\":\"off\"", "\"plate\":\"purple\""), LabReportStatus::BadLabData,
       "plate: not off or on"},
      {"a bad line", Replaced(html, "\\ncylindrite:20:10 field=500", "\\ncylindrite:0:10 field=500"),
       LabReportStatus::BadLabData,
       "lines: line 3: 'cylindrite:0:10': the number of nuclei N must be an integer from 1 to 2500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Status and reason are both compared exactly, so a changed message text fails these cases.
    const LabReportReading reading = ReadLabReport(c.text);
    EXPECT_EQ(reading.status, c.status);
    EXPECT_EQ(reading.reason, c.reason);
  }
}

}  // namespace
}  // namespace polycryst::analysis
