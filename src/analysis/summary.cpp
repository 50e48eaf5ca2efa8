/*
 * Turns one slot of the run store into the texts of a summary-table row and into the same results
 * as numbers for export. SummaryRowText fills the conditions through ConditionsText and ModeText,
 * then the end time, the time and X at the peak step, and the Avrami fit. SummaryFigures gives
 * those results as optional numbers, adding the half time from HalfTime and the log K refitted
 * with the theory's n. Both read the store's per-slot arrays at index k and keep step indices
 * within 0..MaxStepLimit before they read the X series.
 */
#include "analysis/summary.hpp"

#include <algorithm>
#include <cmath>

#include "analysis/theory.hpp"
#include "runs/avrami.hpp"
#include "sim/nucleation.hpp"
#include "toolkit/format.hpp"

namespace polycryst::analysis {

using toolkit::FormatPicture;

namespace {

// X never falls during a run: the first step at or above one half and the one before.
std::optional<double> HalfTime(const store::SlotStore& store, int k) {
  // The clamp keeps the loop within indices 0..MaxStepLimit whatever SlotSteps holds, including a
  // negative count.
  const int steps = std::clamp(store.SlotSteps[k], 0, store::MaxStepLimit);
  const auto& x = store.SlotX[k];
  const auto& t = store.SlotTime[k];
  for (int i = 0; i <= steps; ++i) {
    if (x[i] < 0.5) continue;
    // At step 0 there is no earlier point to interpolate from, and an exact 0.5 returns the step's
    // own time without a division.
    if (i == 0 || x[i] == 0.5) return t[i];
    // Here x[i-1] < 0.5 < x[i], so the divisor is positive; e.g. X 0.4 at t 2 and 0.6 at t 3 gives
    // 2 + 0.1 × 1 / 0.2 = 2.5.
    return t[i - 1] + (0.5 - x[i - 1]) * (t[i] - t[i - 1]) / (x[i] - x[i - 1]);
  }
  // No step reached X = 0.5.
  return std::nullopt;
}

}  // namespace

SummaryRow SummaryRowText(const store::SlotStore& store, int k) {
  SummaryRow row;
  row[0] = std::to_string(k);
  // A slot without a run shows only its number; every other cell stays an empty string.
  if (!store::HoldsRun(store, k)) return row;

  const auto conditions = ConditionsText(store.SlotCells[k], store.SlotMode[k], store.SlotNuclei[k],
                                         store.SlotHeight[k], store.SlotNucleationRate[k]);
  std::copy(conditions.begin(), conditions.end(), row.begin() + 1);
  // A run stopped at its step limit shows its end time under the ">" picture, marking it as a
  // lower bound.
  row[6] = FormatPicture(store.SlotSteps[k] < store.SlotMaxSteps[k] ? FigurePicture : ">##.####",
                         store.SlotSteps[k] * store::TimeUnit);
  // The clamped step only indexes the X series; the t* cell is formatted from the stored peak
  // step.
  const int peak = std::clamp(store.SlotPeakStep[k], 0, store::MaxStepLimit);
  row[7] = FormatPicture(FigurePicture, store.SlotPeakStep[k] * store::TimeUnit);
  row[8] = FormatPicture(FigurePicture, store.SlotX[k][peak]);
  if (store.SlotAvramiN[k] > 0) {
    row[9] = FormatPicture(FigurePicture, store.SlotAvramiN[k]);
    row[10] = FormatPicture(FigurePicture, store.SlotLogK[k]);
    // ND(exp) = 10^logK / SlotShape; e.g. log K = -3 with a shape of 2 gives 5E-4.
    row[11] = FormatPicture(DensityPicture, std::pow(10.0, store.SlotLogK[k]) / store.SlotShape[k]);
  }
  return row;
}

std::string ModeText(store::SlotMode mode) {
  switch (mode) {
    case store::SlotMode::Spherulite: return "Spher.";
    case store::SlotMode::Sporadic: return "Spor.";
    default: return "Cylind.";
  }
}

std::array<std::string, 5> ConditionsText(int cells, store::SlotMode mode, int nuclei, int height, double rate) {
  // A sporadic run's density is its rate per cell and time unit, which ND(exp) gives back.
  const double density =
      mode == store::SlotMode::Sporadic ? rate / sim::RateCells : nuclei / static_cast<double>(cells);
  // cells / 1000 is integer division, so the field shows whole thousands and drops the remainder.
  return {FormatPicture(" #k", cells / 1000), ModeText(mode), FormatPicture(" ##", nuclei),
          FormatPicture("###.", height), FormatPicture(DensityPicture, density)};
}

SlotFigures SummaryFigures(const store::SlotStore& store, int k) {
  SlotFigures f;
  // An out-of-range slot number gives the default figures, with every optional absent.
  if (!store::IsSlotNumber(k)) return f;
  f.tend = store.SlotSteps[k] * store::TimeUnit;
  // Reaching the limit (>=) makes Tend a lower bound.
  f.atStepLimit = store.SlotSteps[k] >= store.SlotMaxSteps[k];
  const int peak = store.SlotPeakStep[k];
  // A peak step of 0 means the run had no rate maximum, so t* and X* stay absent.
  if (peak > 0 && peak <= store::MaxStepLimit) {
    f.tStar = peak * store::TimeUnit;
    f.xStar = store.SlotX[k][peak];
  }
  if (store.SlotAvramiN[k] > 0) {
    f.n = store.SlotAvramiN[k];
    f.logK = store.SlotLogK[k];
    f.ndExp = std::pow(10.0, store.SlotLogK[k]) / store.SlotShape[k];
    // The refit uses the theory's n for the slot's mode, so its log K has the same unit as
    // TheoryOf's.
    f.logKFixedN = runs::AvramiLogKWithN(store, k, TheoryAvramiN(store.SlotMode[k]));
  }
  f.tHalf = HalfTime(store, k);
  return f;
}

}  // namespace polycryst::analysis
