/*
 * Maps the status word to its colour and caption, and formats the time, count and percentage line
 * from the store's slot arrays and run counters.
 */
#include "runs/status.hpp"

#include <cstdio>

namespace polycryst::runs {

toolkit::Rgb StatusWordColour(store::StatusWord word) {
  switch (word) {
    case store::StatusWord::Started: return StatusRed;
    case store::StatusWord::Halted: return StatusBlue;
    default: return StatusDarkGreen;
  }
}

std::string StatusWordCaption(store::StatusWord word) {
  std::string text(store::StatusWordText(word));
  text += '!';
  return text;
}

std::string StatusFigures(const store::SlotStore& store) { return StatusFigures(store, store.CurrentSlot); }

std::string StatusFigures(const store::SlotStore& store, int slot) {
  const int k = store::IsSlotNumber(slot) ? slot : 0;
  // A StepIndex outside the time row reads entry 0 instead.
  const int step = store.StepIndex >= 0 && store.StepIndex < store::StepEntries ? store.StepIndex : 0;
  const double time = store.SlotTime[k][step];
  const int cells = store.SlotCells[k];
  // For example, 2500 crystalline cells of 10000 give 25.0000 in the X field.
  const double percent = cells != 0 ? store.CrystalCount * 100.0 / cells : 0.0;
  char line[128];
  std::snprintf(line, sizeof line, "time =%5.0f    count =%d    X =%8.4f%%", time, store.CrystalCount, percent);
  return line;
}

}  // namespace polycryst::runs
