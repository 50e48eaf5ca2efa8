#include "analysis/summary.hpp"

#include <algorithm>
#include <cmath>

#include "analysis/theory.hpp"
#include "runs/avrami.hpp"
#include "toolkit/format.hpp"

namespace polycryst::analysis {

using toolkit::FormatPicture;

namespace {

// X never falls during a run: the first step at or above one half and the one before.
std::optional<double> HalfTime(const store::SlotStore& store, int k) {
  const int steps = std::clamp(store.SlotSteps[k], 0, store::MaxStepLimit);
  const auto& x = store.SlotX[k];
  const auto& t = store.SlotTime[k];
  for (int i = 0; i <= steps; ++i) {
    if (x[i] < 0.5) continue;
    if (i == 0 || x[i] == 0.5) return t[i];
    return t[i - 1] + (0.5 - x[i - 1]) * (t[i] - t[i - 1]) / (x[i] - x[i - 1]);
  }
  return std::nullopt;
}

}  // namespace

SummaryRow SummaryRowText(const store::SlotStore& store, int k) {
  SummaryRow row;
  row[0] = std::to_string(k);
  if (!store::IsSlotNumber(k) || store.SlotNuclei[k] <= 0) return row;

  const auto conditions = ConditionsText(store.SlotCells[k], store.SlotMode[k],
                                         store.SlotNuclei[k], store.SlotHeight[k]);
  std::copy(conditions.begin(), conditions.end(), row.begin() + 1);
  row[6] = FormatPicture(store.SlotSteps[k] < store.SlotMaxSteps[k] ? FigurePicture : ">##.####",
                         store.SlotSteps[k] * store::TimeUnit);
  const int peak = std::clamp(store.SlotPeakStep[k], 0, store::MaxStepLimit);
  row[7] = FormatPicture(FigurePicture, store.SlotPeakStep[k] * store::TimeUnit);
  row[8] = FormatPicture(FigurePicture, store.SlotX[k][peak]);
  if (store.SlotAvramiN[k] > 0) {
    row[9] = FormatPicture(FigurePicture, store.SlotAvramiN[k]);
    row[10] = FormatPicture(FigurePicture, store.SlotLogK[k]);
    row[11] = FormatPicture(DensityPicture, std::pow(10.0, store.SlotLogK[k]) / store.SlotShape[k]);
  }
  return row;
}

std::array<std::string, 5> ConditionsText(int cells, store::SlotMode mode, int nuclei, int height) {
  return {FormatPicture(" #k", cells / 1000), mode == store::SlotMode::Spherulite ? "Spher." : "Cylind.",
          FormatPicture(" ##", nuclei), FormatPicture("###.", height),
          FormatPicture(DensityPicture, nuclei / static_cast<double>(cells))};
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
    f.logKFixedN = runs::AvramiLogKWithN(store, k, TheoryAvramiN(store.SlotMode[k]));
  }
  f.tHalf = HalfTime(store, k);
  return f;
}

}  // namespace polycryst::analysis
