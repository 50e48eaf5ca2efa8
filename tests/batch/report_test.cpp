// The lab's report and --verify, as processes: a report that the command it shows runs
// again, a class's reports checked in one call with the first mismatch of each, and the
// arguments that go with neither.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "batch/options.hpp"
#include "support/xml_reader.hpp"
#include "tool_process.hpp"

namespace polycryst::batch {
namespace {

using testing::FreshDirectory;
using testing::Listing;
using testing::ReadFile;
using testing::RunTool;
using testing::ToolRun;
namespace fs = std::filesystem;
namespace xml = polycryst::testing;

// The first line is a comment, so the lab has two RUN lines, and --verify later reports lines as
// 2; LabSection must still return the whole file unchanged, comment included.
const std::string LabText = "# a small lab\nspherulite:25 field=500\ncylindrite:20:10 field=500\n";
// With a comma and quotes for the CSV, an escape for the terminal.
const std::string Student = "Ann \"A\", Example \x1b[2J";
// This is how the --verify CSV must show Student: the whole field is quoted because it holds a
// comma, each inner quote is doubled, and the escape byte is replaced by the bytes shown, so the
// terminal never receives it.
const std::string StudentInCsv = "\"Ann \"\"A\"\", Example \xef\xbf\xbd[2J\"";

// Binary mode writes the bytes with no newline translation, and the temporary stream closes at the
// end of the statement, so the file is complete before the tool reads it.
void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Only the first occurrence is replaced; a missing `from` records a failure and returns the text
// unchanged, so the later checks still run.
std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The lab section's <pre> elements: the lines, then the command.
std::vector<std::string> LabSection(const std::string& html) {
  // A parse failure leaves the result empty, which the caller's size assertion then reports.
  std::string error;
  const auto root = xml::ParseXml(html, error);
  EXPECT_TRUE(root) << error;
  std::vector<std::string> texts;
  if (!root) return texts;
  for (const xml::XmlElement* e : xml::AllElements(*root)) {
    if (e->attributes.contains("id") && e->attributes.at("id") == "lab") {
      for (const xml::XmlElement* pre : xml::AllElements(*e)) {
        if (pre->name == "pre") texts.push_back(pre->text);
      }
    }
  }
  return texts;
}

// The report's command, with its lines as lab.txt, gives the batch's statistics and runs
// again, plate and fit range included.
TEST(Report, TheCommandItShowsRunsTheLabAgain) {
  const fs::path dir = FreshDirectory("report");
  Write(dir / "lab.txt", LabText);
  Write(dir / "notes.txt", "We saw </script> & more.\n");
  // The notes hold characters that are special in HTML, so the report must still be in a form
  // ParseXml reads for LabSection to find anything.
  const ToolRun made =
      RunTool(dir, {"--seed",   "5",        "--repeat", "3",       "--fit-from", "0.1",   "--fit-limit", "0.95",
                    "--plate",  "on",       "--lab",    "lab.txt", "--student",  Student, "--notes",     "notes.txt",
                    "--report", "ann.html", "--stats",  "s.csv",   "--runs",     "r.csv"});
  ASSERT_EQ(made.exitStatus, 0) << made.err;
  const std::string html = ReadFile(dir / "ann.html");
  const std::vector<std::string> lab = LabSection(html);
  ASSERT_EQ(lab.size(), 2u);
  EXPECT_EQ(lab[0], LabText);  // the file as it is
  // The shown command keeps only what reruns the lab: --student, --notes and --report are dropped,
  // and the --stats and --runs outputs are renamed to stats.csv and runs.csv, which the rerun
  // below then writes.
  EXPECT_EQ(lab[1],
            "polycryst-batch --seed 5 --repeat 3 --fit-from 0.1 --fit-limit 0.95 --plate on --lab lab.txt --stats "
            "stats.csv --runs runs.csv");

  const fs::path again = FreshDirectory("report-again");
  Write(again / "lab.txt", lab[0]);
  std::vector<std::string> words;
  std::istringstream command(lab[1]);
  // Splitting on whitespace works only because no word of the command contains a space; begin() +
  // 1 then drops the program name.
  for (std::string w; command >> w;) words.push_back(w);
  const ToolRun rerun = RunTool(again, std::vector<std::string>(words.begin() + 1, words.end()));
  ASSERT_EQ(rerun.exitStatus, 0) << rerun.err;
  // Byte-for-byte equal statistics, runs and standard-output table mean that the seed, repeats,
  // plate and fit range all travelled in the command.
  EXPECT_EQ(ReadFile(again / "stats.csv"), ReadFile(dir / "s.csv"));
  EXPECT_EQ(ReadFile(again / "runs.csv"), ReadFile(dir / "r.csv"));
  EXPECT_EQ(rerun.out, made.out);

  const ToolRun verified = RunTool(dir, {"--verify", "ann.html"});
  EXPECT_EQ(verified.exitStatus, 0) << verified.err;
  EXPECT_EQ(verified.out,
            "file,student,seed,lines,repeats,genuine,first_mismatch\nann.html," + StudentInCsv + ",5,2,3,yes,\n");
  fs::remove_all(dir);
  fs::remove_all(again);
}

// A class's reports in one call: one row each, in their order, genuine or the first
// thing that differs from the rerun of the lab its data names.
TEST(Report, VerifyNamesTheFirstMismatchOfEachReport) {
  const fs::path dir = FreshDirectory("verify");
  Write(dir / "lab.txt", LabText);
  // --threads is given again to --verify below, the one option allowed with it.
  const std::vector<std::string> lab = {"--seed", "5", "--repeat", "3", "--lab", "lab.txt", "--threads", "2"};
  std::vector<std::string> args = lab;
  args.insert(args.end(), {"--student", Student, "--report", "ann.html"});
  ASSERT_EQ(RunTool(dir, args).exitStatus, 0);
  // RUNs from the command line, without the theory: the lines are their texts.
  const ToolRun other = RunTool(dir, {"--seed", "9", "--repeat", "2", "spherulite:25", "--field", "500",
                                      "cylindrite:20:10", "--no-theory", "--report", "bob.html"});
  ASSERT_EQ(other.exitStatus, 0) << other.err;
  // The first RUN comes before --field, so its line is only its text, while the second carries
  // field=500; newlines appear JSON-escaped inside the report's data.
  EXPECT_NE(ReadFile(dir / "bob.html").find("\n  \"lines\":\"spherulite:25\\ncylindrite:20:10 field=500\\n\",\n"),
            std::string::npos);

  const std::string html = ReadFile(dir / "ann.html");
  const std::size_t run = html.find(R"({"line":2,"repeat":3,)");
  const std::size_t n = html.find("\"n\":", run) + 4;
  Write(dir / "figure.html", html.substr(0, n) + "1.5" + html.substr(html.find(',', n)));
  const std::size_t row = html.find("<tr><td>1</td>", html.find("<table id=\"lab-statistics\""));
  // Each + 5 steps over a "</td>", so this skips three cells; the last + 9 passes "</td><td>" (5 +
  // 4 characters) to the start of the fourth cell's text, the n mean, which becomes 2.000.
  const std::size_t cell = html.find("</td>", html.find("</td>", html.find("</td>", row) + 5) + 5) + 9;
  Write(dir / "cell.html", html.substr(0, cell) + "2.000" + html.substr(html.find("</td>", cell)));
  // With the header's seed changed to 6, the rerun draws different seeds, so the first mismatch is
  // the first run's own recorded seed, and the seed column shows 6.
  Write(dir / "seed.html", Replaced(html, "\n  \"seed\":5,", "\n  \"seed\":6,"));
  Write(dir / "notes.txt", "Not a report.\n");

  // Rows come in argument order; a file that is missing, a directory and a non-report each get a
  // row rather than stopping the call.
  const ToolRun verified = RunTool(dir, {"--threads", "2", "--verify", "ann.html", "bob.html", "figure.html",
                                         "cell.html", "seed.html", "notes.txt", "missing.html", "."});
  // Any report that is not genuine gives exit status 1, yet every problem goes into the table and
  // standard error stays empty.
  EXPECT_EQ(verified.exitStatus, 1) << verified.err;
  EXPECT_EQ(verified.err, "");
  EXPECT_EQ(verified.out,
            "file,student,seed,lines,repeats,genuine,first_mismatch\n"
            "ann.html," +
                StudentInCsv +
                ",5,2,3,yes,\n"
                "bob.html,,9,2,2,yes,\n"
                "figure.html," +
                StudentInCsv +
                ",5,2,3,no,line 2 repeat 3 n\n"
                "cell.html," +
                StudentInCsv +
                ",5,2,3,no,statistics table line 1 n mean\n"
                "seed.html," +
                StudentInCsv +
                ",6,2,3,no,line 1 repeat 1 seed\n"
                "notes.txt,,,,,no,no lab data\n"
                "missing.html,,,,,no,unreadable: No such file or directory\n"
                ".,,,,,no,unreadable: is a directory\n");
  fs::remove_all(dir);
}

// The report goes through the outputs' checks: to standard output instead of the table,
// and not at all to a folder that does not exist.
TEST(Report, WrittenAsTheOtherOutputsAre) {
  const fs::path dir = FreshDirectory("report-out");
  // With --report -, the HTML takes standard output in place of the summary table.
  const ToolRun toStandardOutput = RunTool(dir, {"--repeat", "2", "spherulite:25", "--report", "-"});
  EXPECT_EQ(toStandardOutput.exitStatus, 0) << toStandardOutput.err;
  EXPECT_TRUE(toStandardOutput.out.starts_with("<!DOCTYPE html>\n"));
  EXPECT_TRUE(toStandardOutput.out.ends_with("</html>\n"));
  // The folder is checked before anything is written, so even r.csv is never created and the
  // directory stays empty.
  const ToolRun nowhere = RunTool(dir, {"--repeat", "2", "spherulite:25", "--report", "no/r.html", "--runs", "r.csv"});
  EXPECT_EQ(nowhere.exitStatus, 1);
  EXPECT_EQ(nowhere.err, "polycryst-batch: cannot write the report to 'no/r.html': its folder 'no' does not exist\n");
  EXPECT_TRUE(Listing(dir).empty());
  fs::remove_all(dir);
}

TEST(Report, ArgumentsThatGoWithNeitherAreRefused) {
  struct Case {
    std::vector<std::string_view> args;
    std::string_view error;
  };
  // Each case must give exactly this error text; the lab reader below lets the --lab - case be
  // parsed without reading standard input.
  const Case cases[] = {
      {{"--report", "r.html", "spherulite:25"},
       "--report needs --repeat 2 or more: a lab performs each RUN several times"},
      {{"--repeat", "2", "spherulite:25", "--plate", "on", "spherulite:50", "--report", "r.html"},
       "--report: a lab's RUNs are all under one --plate"},
      {{"--repeat", "2", "--student", "Ann"},
       "--student, --notes and --no-theory are for the report: give --report FILE"},
      {{"--repeat", "2", "--no-theory"}, "--student, --notes and --no-theory are for the report: give --report FILE"},
      {{"--repeat", "2", "--report", "-", "--stats", "-"},
       "only one of --series, --stats, --runs and --report can be - (standard output)"},
      {{"--lab", "-", "--notes", "-"}, "--notes -: standard input is read by --lab already"},
      {{"--notes", "/nonexistent/notes.txt"}, "--notes '/nonexistent/notes.txt': No such file or directory"},
      {{"spherulite:25", "--verify", "r.html"},
       "'spherulite:25': --verify reruns the labs its reports name: no RUN and no option but --threads go with it"},
      {{"--seed", "3", "--verify", "r.html"},
       "'--seed': --verify reruns the labs its reports name: no RUN and no option but --threads go with it"},
      {{"--verify"}, "--verify needs a value; see --help"},
  };
  // A lab that is read without touching standard input.
  const LabReader lab = [](std::string_view, std::string& text, std::string&) {
    // A fixed lab text, so no file is needed.
    text = "spherulite:25\n";
    return true;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(ParseArguments(c.args, lab).error, c.error);
  }
  // Everything after --verify is a report, whatever it looks like; --threads goes before it.
  const std::vector<std::string_view> verify = {"--threads", "1", "--verify=a.html", "--seed", "spherulite:25"};
  // --verify=a.html turns every later word, even an option or a RUN, into a report path; --threads
  // given before it is still honoured.
  const ParseResult parsed = ParseArguments(verify);
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_EQ(parsed.options->verifyPaths, (std::vector<std::string>{"a.html", "--seed", "spherulite:25"}));
  EXPECT_EQ(parsed.options->threads, 1);

  const fs::path dir = FreshDirectory("report-refused");
  const ToolRun refused = RunTool(dir, {"--report", "r.html", "--runs", "r.csv", "spherulite:25"});
  // Argument errors give exit status 2, unlike the status 1 of failures during a run, and nothing
  // is created even though --runs was given.
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_EQ(refused.err, "polycryst-batch: --report needs --repeat 2 or more: a lab performs each RUN several times\n");
  EXPECT_TRUE(Listing(dir).empty());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace polycryst::batch
