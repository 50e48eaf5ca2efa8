/*
 * Computes the Avrami model's n, K, log10 K and half time for given run conditions; the second
 * TheoryOf unpacks RunConditions, turning its field scale into a cell count, and calls the first.
 */
#include "analysis/theory.hpp"

#include <cmath>
#include <numbers>

#include "sim/field.hpp"
#include "sim/nucleation.hpp"

namespace polycryst::analysis {

namespace {

// A step of TimeUnit grows every crystal by TimeUnit cells.
constexpr double GrowthRate = 1.0;  // cells per time unit

}  // namespace

double TheoryAvramiN(store::SlotMode mode) {
  switch (mode) {
    case store::SlotMode::Cylindrite: return 1.0;
    case store::SlotMode::Sporadic: return 3.0;
    default: return 2.0;
  }
}

AvramiTheory TheoryOf(store::SlotMode mode, int nuclei, int height, int cells, double rate) {
  AvramiTheory t;
  t.n = TheoryAvramiN(mode);
  const double perCell = static_cast<double>(nuclei) / cells;
  if (mode == store::SlotMode::Sporadic) {
    // The run's rate divided by RateCells is the per-cell rate I.
    t.k = std::numbers::pi * (rate / sim::RateCells) * GrowthRate * GrowthRate / 3.0;
  } else if (mode == store::SlotMode::Cylindrite) {
    t.k = 2.0 * height * perCell * GrowthRate;
  } else {
    t.k = std::numbers::pi * perCell * GrowthRate * GrowthRate;
  }
  // With no nuclei or a rate of 0, K is 0, so log10 gives -infinity and the half time is infinite.
  t.logK = std::log10(t.k);
  // e.g. spherulites with K = 0.001: (0.693 / 0.001)^(1/2) ≈ 26.3 time units.
  t.tHalf = std::pow(std::numbers::ln2 / t.k, 1.0 / t.n);
  return t;
}

AvramiTheory TheoryOf(const sim::RunConditions& conditions) {
  return TheoryOf(conditions.mode, conditions.nuclei, conditions.height, sim::FieldCellsOf(conditions.fieldScale),
                  conditions.rate);
}

}  // namespace polycryst::analysis
