#include "analysis/summary.hpp"

#include <algorithm>
#include <cmath>

#include "toolkit/format.hpp"

namespace polycryst::analysis {

using toolkit::FormatPicture;

SummaryRow SummaryRowText(const store::SlotStore& store, int k) {
  SummaryRow row;
  row[0] = std::to_string(k);
  if (!store::IsSlotNumber(k) || store.SlotNuclei[k] <= 0) return row;

  const double cells = store.SlotCells[k];
  row[1] = FormatPicture(" #k", store.SlotCells[k] / 1000);
  row[2] = store.SlotMode[k] == static_cast<std::int32_t>(store::SlotMode::Spherulite) ? "Spher." : "Cylind.";
  row[3] = FormatPicture(" ##", store.SlotNuclei[k]);
  row[4] = FormatPicture("###.", store.SlotHeight[k]);
  row[5] = FormatPicture(" #.###E+", store.SlotNuclei[k] / cells);
  row[6] = FormatPicture(store.SlotSteps[k] < store.SlotMaxSteps[k] ? " ##.####" : ">##.####",
                         store.SlotSteps[k] * store::TimeUnit);
  const int peak = std::clamp(store.SlotPeakStep[k], 0, store::MaxStepLimit);
  row[7] = FormatPicture(" ##.####", store.SlotPeakStep[k] * store::TimeUnit);
  row[8] = FormatPicture(" ##.####", store.SlotX[k][peak]);
  if (store.SlotAvramiN[k] > 0) {
    row[9] = FormatPicture(" ##.####", store.SlotAvramiN[k]);
    row[10] = FormatPicture(" ##.####", store.SlotLogK[k]);
    row[11] = FormatPicture(" #.###E+", std::pow(10.0, store.SlotLogK[k]) / store.SlotShape[k]);
  }
  return row;
}

SlotFigures SummaryFigures(const store::SlotStore& store, int k) {
  SlotFigures f;
  if (!store::IsSlotNumber(k)) return f;
  f.tend = store.SlotSteps[k] * store::TimeUnit;
  f.atStepLimit = store.SlotSteps[k] >= store.SlotMaxSteps[k];
  const int peak = store.SlotPeakStep[k];
  if (peak > 0 && peak <= store::MaxStepLimit) {
    f.tStar = peak * store::TimeUnit;
    f.xStar = store.SlotX[k][peak];
  }
  if (store.SlotAvramiN[k] > 0) {
    f.n = store.SlotAvramiN[k];
    f.logK = store.SlotLogK[k];
    f.ndExp = std::pow(10.0, store.SlotLogK[k]) / store.SlotShape[k];
  }
  return f;
}

}  // namespace polycryst::analysis
