/*
 * Checks the left and right help texts line by line against layout rules: at most 78 printable
 * ASCII characters, headings at column 0 after one empty line, body lines indented 4, or 9 under a
 * footnote. It also checks that the headings and footnote markers come in the expected order.
 */
#include "ui/help_text.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace polycryst::ui {
namespace {

struct Text {
  std::string_view name;
  std::span<const std::string_view> lines;
  std::vector<std::string_view> headings;
  std::vector<std::string_view> footnotes;  // the markers, in order
};

std::vector<Text> Texts() {
  return {
      {"left",
       HelpTextLeft(),
       {"PREFACE", "CONDITION SETTING", "1. Slot number", "2. Growth Mode", "3. Number of nuclei",
        "4. Retardation Plate", "5. Field size"},
       {"*1)", "*2)"}},
      {"right",
       HelpTextRight(),
       {"OPERATION", "ANALYSIS", "1. Avrami Plot   ", "2. X and dX/dt vs. time graph", "3. Summary", "NOTE",
        "LAB PAGE", "1. The table", "2. The plots", "3. Why n comes out slightly below 2", "4. The fit range",
        "5. Sporadic nucleation", "LAB WORKSHEET", "1. How the crystals nucleate and grow",
        "2. The half time against N", "3. The half time against I", "4. The fit range"},
       {}},
  };
}

// A heading is any non-empty line that does not start with a blank, so "1. Slot number" counts as
// one.
bool IsHeading(std::string_view line) { return !line.empty() && line.front() != ' '; }

// A line of blanks only returns its full length, which makes the body-text check below fail for
// it.
std::size_t Indent(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  return first == std::string_view::npos ? line.size() : first;
}

TEST(HelpText, KeepsTheLayoutRules) {
  for (const Text& text : Texts()) {
    std::vector<std::string_view> footnotes;
    bool in_footnote = false;
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
      const std::string_view line = text.lines[i];
      SCOPED_TRACE(std::string(text.name) + " line " + std::to_string(i) + ": \"" + std::string(line) + "\"");
      EXPECT_LE(line.size(), 78u);
      for (const char c : line) EXPECT_TRUE(c >= ' ' && c <= '~') << "not printable ASCII: " << int(c);

      if (line.empty()) {
        // One empty line between sections: never last, never doubled, always before a heading.
        EXPECT_TRUE(i + 1 < text.lines.size() && IsHeading(text.lines[i + 1]));
        in_footnote = false;
      } else if (IsHeading(line)) {
        EXPECT_TRUE(i == 0 || text.lines[i - 1].empty()) << "a section must follow an empty line";
        in_footnote = false;
      } else if (Indent(line) == 4 && line[4] == '*') {
        // The marker runs from column 4 to the next blank, for example "*1)" from "    *1) ...";
        // with no blank, substr takes the rest of the line.
        footnotes.push_back(line.substr(4, line.find(' ', 4) - 4));  // "*1)" when a blank follows
        in_footnote = true;
      } else {
        // Footnote continuation lines sit at 9. An empty line or a heading ends the footnote.
        EXPECT_EQ(Indent(line), in_footnote ? 9u : 4u);
        EXPECT_LT(Indent(line), line.size()) << "a body line holds text";
      }
    }
    EXPECT_EQ(footnotes, text.footnotes) << text.name;
  }
}

TEST(HelpText, OpensWithItsFirstHeading) {
  ASSERT_FALSE(HelpTextLeft().empty());
  ASSERT_FALSE(HelpTextRight().empty());
  EXPECT_EQ(HelpTextLeft().front(), "PREFACE");
  EXPECT_EQ(HelpTextRight().front(), "OPERATION");
}

TEST(HelpText, HeadingsStandInOrder) {
  for (const Text& text : Texts()) {
    std::vector<std::string_view> headings;
    for (const std::string_view line : text.lines) {
      if (IsHeading(line)) headings.push_back(line);
    }
    // The comparison is exact, so trailing blanks such as those in "1. Avrami Plot   " count.
    EXPECT_EQ(headings, text.headings) << text.name;
  }
}

}  // namespace
}  // namespace polycryst::ui
