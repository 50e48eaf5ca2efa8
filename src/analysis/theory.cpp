#include "analysis/theory.hpp"

#include <cmath>
#include <numbers>

#include "sim/field.hpp"

namespace polycryst::analysis {

namespace {

// A step of TimeUnit grows every crystal by TimeUnit cells.
constexpr double GrowthRate = 1.0;  // cells per time unit

}  // namespace

double TheoryAvramiN(store::SlotMode mode) { return mode == store::SlotMode::Cylindrite ? 1.0 : 2.0; }

AvramiTheory TheoryOf(store::SlotMode mode, int nuclei, int height, int cells) {
  AvramiTheory t;
  t.n = TheoryAvramiN(mode);
  const double perCell = static_cast<double>(nuclei) / cells;
  t.k = mode == store::SlotMode::Cylindrite ? 2.0 * height * perCell * GrowthRate
                                            : std::numbers::pi * perCell * GrowthRate * GrowthRate;
  t.logK = std::log10(t.k);
  t.tHalf = std::pow(std::numbers::ln2 / t.k, 1.0 / t.n);
  return t;
}

AvramiTheory TheoryOf(const sim::RunConditions& conditions) {
  return TheoryOf(conditions.mode, conditions.nuclei, conditions.height, sim::FieldCellsOf(conditions.fieldScale));
}

}  // namespace polycryst::analysis
