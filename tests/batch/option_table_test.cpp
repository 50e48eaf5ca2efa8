// The places that list polycryst-batch's options beside the table they come from: the
// README's copy of --help, the manual and the shell completion (static files, so they
// are read here), and the ranges the messages write.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
// GCC 12 warns of std::function members "maybe uninitialized" inside libstdc++'s regex
// compiler at -O2 with the sanitizers: a known false positive of the library's code.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#include <sstream>
#include <string>
#include <vector>

#include "batch/options.hpp"
#include "tool_process.hpp"

namespace polycryst::batch {
namespace {

using Kind = OptionSpec::Kind;

std::string ReadSource(const std::string& path) {
  const std::string text = testing::ReadFile(std::string(POLYCRYST_SOURCE_DIR) + "/" + path);
  EXPECT_FALSE(text.empty()) << path;
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(OptionTable, TheReadmeShowsTheOptionsAsHelpPrintsThem) {
  const std::vector<std::string> usage = Lines(UsageText());
  std::vector<std::string> expected{usage[0].substr(std::string_view("Usage: ").size())};
  std::copy_if(usage.begin(), usage.end(), std::back_inserter(expected),
               [](const std::string& line) { return line.starts_with("  "); });

  const std::vector<std::string> readme = Lines(ReadSource("README.md"));
  auto at = std::find(readme.begin(), readme.end(), "## The batch tool");
  at = std::find_if(at, readme.end(), [](const std::string& line) { return line.starts_with("    "); });
  std::vector<std::string> shown;
  for (; at != readme.end() && at->starts_with("    "); ++at) shown.push_back(at->substr(4));
  EXPECT_EQ(shown, expected);
}

// A roff line as it reads: the macro dropped, its arguments joined (with a blank for .B
// and .I, without for the alternating fonts), quotes and the escape of '-' removed.
std::string Unroffed(const std::string& line) {
  std::string text = line;
  if (line.starts_with(".")) {
    const std::size_t blank = std::min(line.find(' '), line.size());
    const std::string_view separator = blank == 2 ? " " : "";  // .B, .I
    std::string joined;
    bool quoted = false;
    for (std::size_t i = blank + 1; i < line.size(); ++i) {
      if (line[i] == '"') {
        quoted = !quoted;
      } else if (line[i] == ' ' && !quoted) {
        joined += separator;
      } else {
        joined += line[i];
      }
    }
    text = joined;
  }
  return std::regex_replace(text, std::regex(R"(\\-)"), "-");
}

// The manual's OPTIONS: a heading for each option, in the table's order, with its value
// and alias; a number's range in its paragraph.
TEST(OptionTable, TheManualDescribesEveryOption) {
  const std::vector<std::string> man = Lines(ReadSource("dist/man/polycryst-batch.1.in"));
  std::vector<std::string> headings, paragraphs;
  bool inOptions = false, inParagraph = false;
  for (std::size_t i = 0; i < man.size(); ++i) {
    if (man[i].starts_with(".SH")) inOptions = man[i] == ".SH OPTIONS";
    if (!inOptions || man[i].starts_with(".SH")) continue;
    if (man[i] == ".TP" && i + 1 < man.size()) {
      headings.push_back(Unroffed(man[++i]));
      paragraphs.emplace_back();
      inParagraph = true;
    } else if (man[i] == ".PP") {
      inParagraph = false;
    } else if (inParagraph) {
      paragraphs.back() += Unroffed(man[i]) + " ";
    }
  }

  std::vector<std::string> expected;
  for (const OptionSpec& option : OptionTable()) {
    const std::string value = option.ValueText();
    expected.push_back(std::string(option.name) + (value.empty() ? "" : " " + value) +
                       (option.alias.empty() ? "" : ", " + std::string(option.alias)));
  }
  ASSERT_EQ(headings, expected);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const OptionSpec& option = OptionTable()[i];
    if (option.kind == Kind::Whole || option.kind == Kind::Real) {
      EXPECT_NE(paragraphs[i].find(option.RangeText()), std::string::npos) << option.name << ": " << paragraphs[i];
    }
  }
}

// The completion offers every option, and after one what its value may be: its choices,
// a file name, a directory for a prefix, nothing for a number or a free text.
TEST(OptionTable, TheCompletionKnowsEveryOption) {
  const std::string script = ReadSource("dist/bash-completion/polycryst-batch");
  std::vector<std::string> offered;
  const std::regex wordList(R"(compgen -W '([^']*)')");
  for (std::sregex_iterator m(script.begin(), script.end(), wordList), end; m != end; ++m) {
    std::istringstream words((*m)[1].str());
    std::vector<std::string> list{std::istream_iterator<std::string>(words), {}};
    if (!list.empty() && list[0].starts_with("--")) offered = list;
  }
  std::vector<std::string> names;
  for (const OptionSpec& option : OptionTable()) names.emplace_back(option.name);
  EXPECT_EQ(offered, names);

  // The branches of `case $prev in`: "--a | --b)", then their lines up to ";;".
  std::map<std::string, std::string> branchOf;
  const std::regex branch(R"(^\s*(--[a-z-]+(\s*\|\s*--[a-z-]+)*)\)\s*$)");
  const std::vector<std::string> lines = Lines(script);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::smatch m;
    if (!std::regex_match(lines[i], m, branch)) continue;
    std::string body;
    for (std::size_t j = i + 1; j < lines.size() && lines[j].find(";;") == std::string::npos; ++j) body += lines[j];
    const std::regex name("--[a-z-]+");
    const std::string heads = m[1].str();
    for (std::sregex_iterator n(heads.begin(), heads.end(), name), end; n != end; ++n) branchOf[n->str()] = body;
  }
  for (const OptionSpec& option : OptionTable()) {
    SCOPED_TRACE(option.name);
    const auto found = branchOf.find(std::string(option.name));
    if (option.kind == Kind::Flag) {
      EXPECT_EQ(found, branchOf.end());
      continue;
    }
    ASSERT_NE(found, branchOf.end());
    const std::string& body = found->second;
    std::string choices;
    for (const OptionSpec::Choice& choice : option.choices) {
      if (!choices.empty()) choices += ' ';
      choices += choice.text;
    }
    switch (option.kind) {
      case Kind::Choice:
        EXPECT_NE(body.find("compgen -W '" + choices + "'"), std::string::npos) << body;
        break;
      case Kind::File:
      case Kind::Lab:
      case Kind::Notes:
      case Kind::Files:
        EXPECT_NE(body.find("_filedir"), std::string::npos) << body;
        EXPECT_EQ(body.find("_filedir -d"), std::string::npos) << body;
        break;
      case Kind::Prefix:
        EXPECT_NE(body.find("_filedir -d"), std::string::npos) << body;
        break;
      default:
        EXPECT_EQ(body.find("COMPREPLY"), std::string::npos) << body;
    }
  }
}

// The ranges of the messages, written from the table and the limits of a run.
TEST(OptionTable, MessagesGiveTheRanges) {
  struct Case {
    std::vector<std::string_view> args;
    std::string_view error;
  };
  const Case cases[] = {
      {{"--field", "750"}, "--field '750': the field size must be 500, 1000 or 2000"},
      {{"--plate=ON"}, "--plate 'ON': the retardation plate must be off or on"},
      {{"--fit-limit", "1"}, "--fit-limit '1': the fit limit must be a number from 0.9 to 0.99999"},
      {{"--fit-from", "0.6"}, "--fit-from '0.6': the fit's lower limit must be a number from 0 to 0.5"},
      {{"--seed", "-1"}, "--seed '-1': the seed must be an integer from 0 to 4294967295"},
      {{"--repeat", "0"}, "--repeat '0': the number of repeats must be 1 to 1000"},
      {{"--threads", "257"}, "--threads '257': the number of threads must be 1 to 256"},
      {{"spherulite:2501"}, "'spherulite:2501': the number of nuclei N must be an integer from 1 to 2500"},
      {{"cylindrite:3:181"}, "'cylindrite:3:181': the cylindrite height H must be an integer from 1 to 180"},
      {{"sporadic:0"}, "'sporadic:0': the nucleation rate I must be a number from 0.1 to 100"},
      {{"sporadic"}, "unknown argument 'sporadic': a run is spherulite:N, cylindrite:N:H or sporadic:I; see --help"},
      {{"--repeat", "1000", "spherulite:1", "spherulite:2", "spherulite:3", "spherulite:4", "spherulite:5",
        "spherulite:6", "spherulite:7", "spherulite:8", "spherulite:9", "spherulite:10", "spherulite:11"},
       "--repeat 1000 with 11 RUNs makes 11000 runs: at most 10000 runs in a batch"},
      {std::vector<std::string_view>(9, "spherulite:3"),
       "'spherulite:3': at most 8 runs, one per slot (more with --repeat)"},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseArguments(c.args).error, c.error);
}

}  // namespace
}  // namespace polycryst::batch
