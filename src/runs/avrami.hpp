#pragma once
// The Avrami fit of a stored run. It belongs to the run's record: the Experiment fits a
// slot again whenever what the fit reads changes (its recorded steps, the fit limits),
// so that every view reads the same fit and none computes it.
//
// With X = 1 - exp(-K t^n), log10(-ln(1 - X)) = n log10(t) + log10(K): a least-squares
// straight line through the points (log10 t_i, log10(-ln(1 - X_i))) of the steps
// i = 1..SlotSteps whose X lies in [FitLowerLimit, FitUpperLimit] and above 0 (a sporadic
// run may stand at X = 0 until its first nucleus is born; the other runs never do) gives
//   n      = (m Sxy - Sx Sy) / D
//   log K  = (Sxx Sy - Sxy Sx) / D,   D = m Sxx - Sx^2
// and the sentinel -9999 for both when fewer than two steps are taken.

#include <optional>

#include "store/slots.hpp"

namespace polycryst::runs {

inline constexpr double NoFit = -9999.0;

void FitAvramiSlot(store::SlotStore& store, int k);

// The first and the last step the fit of slot k takes; none when it takes fewer than
// two. X never falls during a run, so the steps taken are the ones between.
struct FitRange {
  int first = 0;
  int last = 0;
};
std::optional<FitRange> AvramiFitRange(const store::SlotStore& store, int k);

// log K of slot k's run with n held at a value of one's choice (a theory's), fitted to
// the same points as the free fit: the least-squares line of slope n through them has
//   log K = mean over the points of (y_i - n x_i),
// so that log K can be set beside the theory's K, whose unit depends on n. None when
// the fit takes fewer than two steps, as the free fit has none then.
std::optional<double> AvramiLogKWithN(const store::SlotStore& store, int k, double n);

}  // namespace polycryst::runs
