#pragma once
// The stored runs as text files: what polycryst-batch writes and the page saves.
//
//   series CSV:   "slot,step,time,x,rate,rate_smooth", then one line per stored slot
//                 and step 0..SlotSteps, doubles with 17 significant digits (%.17g),
//                 so that they read back to the same bits;
//   summary TSV:  the summary table, heading and rows 1..8, each cell exactly the text
//                 the Analysis page shows, tab-separated.

#include <iosfwd>

#include "store/slots.hpp"

namespace polycryst::analysis {

void WriteSeriesCsv(std::ostream& out, const store::SlotStore& store);
// The fit results (SlotAvramiN, SlotLogK) must be those of the store's fit limit.
void WriteSummaryTsv(std::ostream& out, const store::SlotStore& store);

}  // namespace polycryst::analysis
