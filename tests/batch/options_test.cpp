/*
 * Tests ParseArguments and Quote from the batch tool's options. Field and plate act only on the
 * RUNs after them, while seed, repeats, outputs, fit range and threads land once in BatchOptions.
 * Bounds are accepted inclusively, and each rejection gives one line naming the offending argument
 * or its range. Lab files are read through a reader callback that ParseWithLabs serves from an
 * in-memory map, and Quote escapes whatever a terminal would act on.
 */
#include "batch/options.hpp"

#include <gtest/gtest.h>

#include <map>

namespace polycryst::batch {
namespace {

// Calls ParseArguments without a lab reader; the vector is taken by value so braced lists of
// literals bind to it.
ParseResult Parse(std::vector<std::string_view> args) { return ParseArguments(args); }

TEST(ParseArguments, OptionsApplyToTheRunsAfterThem) {
  // spherulite:25 comes before any --field or --plate, so it keeps the defaults. The fourth
  // RunSpec member reads 2 for no --field, 4 after --field 2000 and 1 after --field 500. "0,95"
  // shows a decimal comma is accepted.
  const ParseResult r =
      Parse({"spherulite:25", "--field", "2000", "--plate=on", "cylindrite:50:10", "--field", "500", "spherulite:7",
             "--fit-limit", "0,95", "--series", "s.csv", "--image", "pic", "--threads=3"});
  ASSERT_TRUE(r.options) << r.error;
  const BatchOptions& o = *r.options;
  using store::SlotMode;
  using sim::Plate;
  ASSERT_EQ(o.runs.size(), 3u);
  EXPECT_EQ(o.runs[0], (RunSpec{SlotMode::Spherulite, 25, 0, 2, Plate::Off}));
  EXPECT_EQ(o.runs[1], (RunSpec{SlotMode::Cylindrite, 50, 10, 4, Plate::On}));
  EXPECT_EQ(o.runs[2], (RunSpec{SlotMode::Spherulite, 7, 0, 1, Plate::On}));
  // A sporadic run carries no N or H, so both stay 0; its rate is set as a separate member after
  // the braced fields.
  RunSpec sporadic{SlotMode::Sporadic, 0, 0, 1, Plate::On};
  sporadic.rate = 2.5;
  EXPECT_EQ(Parse({"--field", "500", "--plate", "on", "sporadic:2.5"}).options->runs[0], sporadic);
  EXPECT_EQ(o.fitLimit, 0.95);
  EXPECT_EQ(o.seriesPath, "s.csv");
  EXPECT_EQ(o.imagePrefix, "pic");
  EXPECT_EQ(o.threads, 3);
  EXPECT_EQ(o.seed, 1u);  // the window's
  EXPECT_EQ(o.repeats, 1);
}

// 4294967295 is the top of the seed's range, and "-" as the runs path means standard output.
TEST(ParseArguments, SeedRepeatsAndTheNewOutputs) {
  const ParseResult r = Parse({"--seed", "4294967295", "--repeat=20", "--stats", "s.csv", "--runs", "-", "--plots",
                               "lab", "spherulite:25"});
  ASSERT_TRUE(r.options) << r.error;
  EXPECT_EQ(r.options->seed, 4294967295u);
  EXPECT_EQ(r.options->repeats, 20);
  EXPECT_EQ(r.options->statsPath, "s.csv");
  EXPECT_EQ(r.options->runsPath, "-");
  EXPECT_EQ(r.options->plotsPrefix, "lab");
}

// With no RUN the batch is spherulite:25, and the --field 500 before it still applies, giving 1 in
// the field member.
TEST(ParseArguments, WithoutARunTheDefaultBatch) {
  const ParseResult r = Parse({"--field", "500"});
  ASSERT_TRUE(r.options);
  ASSERT_EQ(r.options->runs.size(), 1u);
  EXPECT_EQ(r.options->runs[0], (RunSpec{store::SlotMode::Spherulite, 25, 0, 1, sim::Plate::Off}));
  EXPECT_EQ(r.options->fitLimit, 0.99);
  EXPECT_EQ(r.options->threads, 0);  // the machine's cores
}

TEST(ParseArguments, BoundsAreAccepted) {
  // Each case sits on a range's own endpoint, so every bound is inclusive. " 007 " shows that
  // blanks and leading zeros are accepted for the seed, and eight spherulites fill the slots
  // exactly. On failure args[0] identifies the case.
  for (auto args : std::vector<std::vector<std::string_view>>{{"spherulite:1"},
                                                              {"spherulite:2500"},
                                                              {"cylindrite:1:1"},
                                                              {"cylindrite:2500:180"},
                                                              {"sporadic:0.1"},
                                                              {"sporadic:100"},
                                                              {"--fit-limit", "0.9"},
                                                              {"--fit-limit", "0.99999"},
                                                              {"--fit-from", "0"},
                                                              {"--fit-from", "0,5"},
                                                              {"--help"},
                                                              {"--threads", "1"},
                                                              {"--threads", "256"},
                                                              {"--seed", "0"},
                                                              {"--seed", " 007 "},
                                                              {"--repeat", "1"},
                                                              {"--repeat", "1000", "--stats", "s.csv"},
                                                              {"--series", "-"},
                                                              std::vector<std::string_view>(8, "spherulite:3")}) {
    EXPECT_TRUE(Parse(args).options) << args[0];
  }
  // With repeats the slots do not limit the RUNs, the batch's size does: 10000 runs.
  std::vector<std::string_view> many(5000, "spherulite:3");
  // 5000 RUNs times 2 repeats is exactly 10000, the batch limit itself, so it must still parse.
  many.insert(many.end(), {"--repeat", "2"});
  EXPECT_TRUE(Parse(many).options);
}

TEST(ParseArguments, BadArgumentsNameThemselves) {
  struct Case {
    std::vector<std::string_view> args;
    const char* mentions;  // the message names the argument
  };
  // Some mentions are the range rather than the argument (2500, 180, "0.1 to 100"). The last case
  // shows that --repeat lifts the eight-slot limit only when no per-slot output such as --plots is
  // asked for.
  const Case cases[] = {
      {{"spherulite:0"}, "spherulite:0"},
      {{"spherulite:2501"}, "2500"},
      {{"spherulite:2.5"}, "spherulite:2.5"},
      {{"spherulite:"}, "spherulite:"},
      {{"spherulite:1e3"}, "spherulite:1e3"},
      {{"spherulite:25:3"}, "spherulite:25:3"},
      {{"cylindrite:25"}, "cylindrite:25"},
      {{"cylindrite:25:0"}, "180"},
      {{"cylindrite:25:181"}, "cylindrite:25:181"},
      {{"cylindrite:x:5"}, "cylindrite:x:5"},
      {{"dendrite:5"}, "dendrite:5"},
      {{"sporadic:0.05"}, "sporadic:0.05"},
      {{"sporadic:101"}, "0.1 to 100"},
      {{"sporadic:5:5"}, "sporadic:5:5"},
      {{"spherulite:\n5x"}, "'spherulite:\\n5x'"},  // a control character must not break the line
      {{"--plate", "o\rn"}, "'o\\x0dn'"},
      {{"--field", "750"}, "750"},
      {{"--field", "1e3"}, "--field"},
      {{"--field"}, "--field"},
      {{"--plate", "ON"}, "ON"},
      {{"--fit-limit", "1"}, "--fit-limit"},
      {{"--fit-limit", "0.89999"}, "0.89999"},
      {{"--fit-limit", "nan"}, "nan"},
      {{"--fit-limit", "inf"}, "inf"},
      {{"--fit-limit", "abc"}, "abc"},
      {{"--fit-from", "0.51"}, "0.51"},
      {{"--fit-from", "-0.1"}, "--fit-from"},
      {{"--fit-from", "nan"}, "nan"},
      {{"--series", ""}, "--series"},
      {{"--threads-please"}, "--threads-please"},
      {{"--threads", "0"}, "--threads"},
      {{"--threads", "257"}, "257"},
      {{"--threads", "-2"}, "-2"},
      {{"--threads", "two"}, "two"},
      {{"--threads"}, "--threads"},
      {{std::vector<std::string_view>(9, "spherulite:3")}, "at most 8"},
      {{"--seed", "-1"}, "'-1'"},
      {{"--seed", "4294967296"}, "4294967296"},
      {{"--seed", "1e3"}, "--seed"},
      {{"--seed", ""}, "--seed"},
      {{"--repeat", "0"}, "--repeat"},
      {{"--repeat", "1001"}, "1001"},
      {{"--repeat", "2.5"}, "2.5"},
      {{"--stats", ""}, "--stats"},
      {{"--runs"}, "--runs"},
      {{"--image", "-"}, "--image"},
      {{"--plots=-"}, "--plots"},
      {{"--series", "-", "--stats", "-"}, "standard output"},
      {{"--repeat", "1000", "spherulite:1", "spherulite:2", "spherulite:3", "spherulite:4", "spherulite:5",
        "spherulite:6", "spherulite:7", "spherulite:8", "spherulite:9", "spherulite:10", "spherulite:11"},
       "at most 10000"},
      {{"--repeat", "2", "--plots", "p", "spherulite:1", "spherulite:2", "spherulite:3", "spherulite:4",
        "spherulite:5", "spherulite:6", "spherulite:7", "spherulite:8", "spherulite:9"},
       "'spherulite:9': --series, --image and --plots"},
  };
  for (const Case& c : cases) {
    const ParseResult r = Parse(c.args);
    EXPECT_FALSE(r.options) << c.mentions;
    EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
    // A control character in the argument must appear escaped, so the message stays a single line.
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
  }
}

// Lab files as a reader gives them: a file name, or - for standard input.
ParseResult ParseWithLabs(std::vector<std::string_view> args, const std::map<std::string, std::string>& files) {
  // The reader returns false and fills in the error for a path it lacks. "-" is just another key
  // here, standing for standard input. The parser then prefixes the error with --lab and the
  // quoted path.
  return ParseArguments(args, [&](std::string_view path, std::string& text, std::string& error) {
    const auto file = files.find(std::string(path));
    if (file == files.end()) {
      error = "No such file or directory";
      return false;
    }
    text = file->second;
    return true;
  });
}

// A lab's lines are RUNs where --lab stands, each in its own field (not the one --field
// set) and with the plate in force.
TEST(ParseArguments, ALabsLinesAreRunsWhereItStands) {
  // The "#" line is skipped. field= on a lab line sets only that run's field, and on the "-" line
  // it comes before the run word.
  const std::map<std::string, std::string> files = {
      {"lab.txt", "# two\ncylindrite:15:10 field=500\nspherulite:20\n"},
      {"-", "field=2000 spherulite:7"},
  };
  const ParseResult r = ParseWithLabs({"spherulite:3", "--field", "500", "--plate", "on", "--lab", "lab.txt",
                                       "spherulite:4", "--lab=-", "--fit-from", "0.25"},
                                      files);
  ASSERT_TRUE(r.options) << r.error;
  using store::SlotMode;
  using sim::Plate;
  // Traced: spherulite:3 precedes --field, so it gets 2 and Off. The cylindrite's own field=500
  // gives 1, with the plate on. spherulite:20 has no field= and gets 2, not the 1 of --field 500.
  // spherulite:4 after the lab does get 1, and field=2000 gives 4.
  const std::vector<RunSpec> expected = {
      {SlotMode::Spherulite, 3, 0, 2, Plate::Off}, {SlotMode::Cylindrite, 15, 10, 1, Plate::On},
      {SlotMode::Spherulite, 20, 0, 2, Plate::On}, {SlotMode::Spherulite, 4, 0, 1, Plate::On},
      {SlotMode::Spherulite, 7, 0, 4, Plate::On},
  };
  EXPECT_EQ(r.options->runs, expected);
  EXPECT_EQ(r.options->fitFrom, 0.25);
  // With no arguments the fit starts from 0.
  EXPECT_EQ(ParseWithLabs({}, files).options->fitFrom, 0.0);
}

TEST(ParseArguments, ABadLabNamesTheFileAndTheLine) {
  // The run limit is checked while lab lines are read, so the message names a line of the file
  // rather than only the total.
  std::string many;  // twice this is more runs than a batch may have
  for (int i = 0; i < 5001; ++i) many += "spherulite:25\n";
  const std::map<std::string, std::string> files = {
      {"bad.txt", "spherulite:25\n\nspherulite:25 feild=500\n"},
      {"-", "spherulite:2501"},
      {"empty.txt", "# nothing\n"},
      {"nine.txt", "spherulite:1\nspherulite:2\nspherulite:3\nspherulite:4\n# the fifth\nspherulite:5\n"},
      {"many.txt", many},
  };
  struct Case {
    std::vector<std::string_view> args;
    std::string_view error;
  };
  const Case cases[] = {
      {{"--lab", "bad.txt"}, "'bad.txt' line 3: unknown word 'feild=500'"},
      {{"--lab", "-"},
       "standard input line 1: 'spherulite:2501': the number of nuclei N must be an integer from 1 to 2500"},
      {{"--lab", "empty.txt"}, "'empty.txt': no run: a lab has one run per line, such as spherulite:25"},
      {{"--lab", "nothere.txt"}, "--lab 'nothere.txt': No such file or directory"},
      {{"--lab="}, "--lab needs a non-empty value"},
      {{"--lab"}, "--lab needs a value; see --help"},
      {{"spherulite:9", "spherulite:8", "spherulite:7", "spherulite:6", "--lab", "nine.txt"},
       "'nine.txt' line 6: at most 8 runs, one per slot (more with --repeat)"},
      {{"--repeat", "2", "--lab", "many.txt", "--lab", "many.txt"},
       "'many.txt' line 5000: at most 10000 runs in a batch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const ParseResult r = ParseWithLabs(c.args, files);
    EXPECT_FALSE(r.options);
    // Unlike the earlier test, the whole message is compared, including the file and line prefix.
    EXPECT_EQ(r.error, c.error);
  }
}

// What a hostile argument may hold reaches the terminal escaped: no control character
// of any kind, nothing that is not UTF-8, nothing that turns the text around; and a long
// argument is shortened to its beginning and end.
TEST(Quote, EscapesWhatATerminalWouldActOn) {
  struct Case {
    std::string_view text;
    std::string_view quoted;
  };
  const Case cases[] = {
      {"plain", "'plain'"},
      {"caf\xc3\xa9 \xce\xbb", "'caf\xc3\xa9 \xce\xbb'"},  // letters stay as they are
      {"a\nb\tc\rd\x1b[31m\x7f", "'a\\nb\\tc\\x0dd\\x1b[31m\\x7f'"},
      {"\xc2\x9b" "31m\xc2\x85", "'\\u009b31m\\u0085'"},              // C1 controls, as UTF-8
      {"\x9b" "31m\xff\xc3", "'\\x9b31m\\xff\\xc3'"},                 // bytes that are not UTF-8
      {"\xe2\x80\xae" "evil\xe2\x80\xa8", "'\\u202eevil\\u2028'"},     // bidi override, line separator
      {"it's a \\", "'it\\'s a \\\\'"},
  };
  for (const Case& c : cases) EXPECT_EQ(Quote(c.text), c.quoted);

  const std::string longText = "A" + std::string(200, 'x') + "Z";
  const std::string shown = Quote(longText);
  // The 202-character input keeps its first 53 and last 27 characters, the two parts joined by
  // '...' between their own quotes.
  EXPECT_EQ(shown, "'A" + std::string(52, 'x') + "'...'" + std::string(26, 'x') + "Z'");
  // Cut between characters, never inside one.
  std::string accents;
  for (int i = 0; i < 100; ++i) accents += "\xc3\xa9";
  // 100 two-byte é give 53 and 27 characters as above, each two bytes, plus the quotes and '...'
  // (167 bytes). This shows the cut counts characters, not bytes.
  EXPECT_EQ(Quote(accents).size(), 2 + 53 * 2 + 3 + 2 + 27 * 2u);
}

}  // namespace
}  // namespace polycryst::batch
