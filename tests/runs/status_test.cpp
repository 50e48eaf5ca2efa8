/*
 * Checks the caption and colour of each status word, and the text StatusFigures builds from the
 * store: the time of the current step, the crystal count, and X as the count divided by the
 * current slot's SlotCells, shown in percent.
 */
#include "runs/status.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace polycryst::runs {
namespace {

using store::SlotStore;
using store::StatusWord;

TEST(Status, WordsAndColours) {
  struct Case {
    StatusWord word;
    const char* caption;
    toolkit::Rgb colour;
  };
  for (const Case& c : {Case{StatusWord::Ready, "Ready!", StatusDarkGreen}, Case{StatusWord::Started, "Started!", StatusRed},
                        Case{StatusWord::Halted, "Halted!", StatusBlue},
                        Case{StatusWord::Resumed, "resumed!", StatusDarkGreen},
                        Case{StatusWord::Finished, "Finished!", StatusDarkGreen}}) {
    EXPECT_EQ(StatusWordCaption(c.word), c.caption);
    EXPECT_EQ(StatusWordColour(c.word), c.colour);
  }
  EXPECT_EQ(StatusDarkGreen, (toolkit::Rgb{0, 128, 0}));
}

TEST(Status, Figures) {
  auto s = std::make_unique<SlotStore>();
  s->CurrentSlot = 1;
  s->SlotCells[1] = 1000000;
  // Time is right-aligned in 4 characters, the count follows "=" with no padding, and X fills 8
  // characters with 4 decimals; for example, 456789 of 1000000 cells gives 45.6789%.
  EXPECT_EQ(StatusFigures(*s), "time =    0    count =0    X =  0.0000%");

  s->StepIndex = 123;
  s->SlotTime[1][123] = 123.0;
  s->CrystalCount = 456789;
  EXPECT_EQ(StatusFigures(*s), "time =  123    count =456789    X = 45.6789%");

  s->CrystalCount = 1000000;
  EXPECT_EQ(StatusFigures(*s), "time =  123    count =1000000    X =100.0000%");

  // A slot cleared before it ever had a field: X shows 0 instead of a quotient without value.
  s->CurrentSlot = 5;
  s->StepIndex = 0;
  s->CrystalCount = 0;
  // Slot 5 has SlotCells 0 here, so the division is skipped and X shows as 0.
  EXPECT_EQ(StatusFigures(*s), "time =    0    count =0    X =  0.0000%");
}

}  // namespace
}  // namespace polycryst::runs
