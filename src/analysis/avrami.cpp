/*
 * Fits a least-squares line to a slot's Avrami plot, log10 t against log10(-ln(1 - X)), over steps
 * 1 to SlotSteps whose X lies within the store's fit limits, storing the slope as the Avrami n and
 * the intercept as log K.
 */
#include "analysis/avrami.hpp"

#include <algorithm>
#include <cmath>

namespace polycryst::analysis {

void FitAvramiSlot(store::SlotStore& store, int k) {
  if (!store::IsSlotNumber(k)) return;
  int m = 0;
  double sx = 0.0;
  double sy = 0.0;
  double sxx = 0.0;
  double sxy = 0.0;
  const int steps = std::clamp(store.SlotSteps[k], 0, store::MaxStepLimit);
  for (int i = 1; i <= steps; ++i) {
    const double xi = store.SlotX[k][i];
    if (xi < store.FitLowerLimit || xi > store.FitUpperLimit) continue;
    ++m;
    const double x = std::log10(store.SlotTime[k][i]);
    const double y = std::log10(-std::log(1 - xi));
    sx += x;
    sxx += x * x;
    sy += y;
    sxy += x * y;
  }
  // Fewer than two points leave no line to fit, so both results are marked NoFit.
  if (m < 2) {
    store.SlotAvramiN[k] = NoFit;
    store.SlotLogK[k] = NoFit;
    return;
  }
  const double d = m * sxx - sx * sx;
  store.SlotAvramiN[k] = (m * sxy - sx * sy) / d;
  store.SlotLogK[k] = (sxx * sy - sxy * sx) / d;
}

}  // namespace polycryst::analysis
