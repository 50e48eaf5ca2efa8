/*
 * Writes the stored runs as text: each step of every slot holding a run as one CSV line, and the
 * summary heading and all slots' rows as tab-separated lines.
 */
#include "analysis/export.hpp"

#include <cstdio>
#include <ostream>

#include "analysis/summary.hpp"

namespace polycryst::analysis {

void WriteSeriesCsv(std::ostream& out, const store::SlotStore& s) {
  out << "slot,step,time,x,rate,rate_smooth\n";
  char line[160];
  for (int k = 1; k <= store::SlotCount; ++k) {
    if (!store::HoldsRun(s, k)) continue;
    // Steps run from 0 through SlotSteps inclusive, so a slot of n steps writes n + 1 lines.
    for (int i = 0; i <= s.SlotSteps[k]; ++i) {
      std::snprintf(line, sizeof line, "%d,%d,%.17g,%.17g,%.17g,%.17g\n", k, i, s.SlotTime[k][i], s.SlotX[k][i],
                    s.SlotRate[k][i], s.SlotRateSmooth[k][i]);
      out << line;
    }
  }
}

void WriteSummaryTsv(std::ostream& out, const store::SlotStore& s) {
  // Takes any indexable sequence of cells, so the heading and each slot's row text share one
  // writer.
  const auto writeRow = [&out](const auto& cells) {
    for (std::size_t c = 0; c < cells.size(); ++c) {
      if (c != 0) out << '\t';
      out << cells[c];
    }
    out << '\n';
  };
  writeRow(SummaryHeader);
  for (int k = 1; k <= store::SlotCount; ++k) writeRow(SummaryRowText(s, k));
}

}  // namespace polycryst::analysis
