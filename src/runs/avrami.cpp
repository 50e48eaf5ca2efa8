#include "runs/avrami.hpp"

#include <algorithm>
#include <cmath>

namespace polycryst::runs {

namespace {

bool Taken(const store::SlotStore& store, double x) { return x >= store.FitLowerLimit && x <= store.FitUpperLimit; }

int RecordedSteps(const store::SlotStore& store, int k) {
  return std::clamp(store.SlotSteps[k], 0, store::MaxStepLimit);
}

}  // namespace

void FitAvramiSlot(store::SlotStore& store, int k) {
  if (!store::IsSlotNumber(k)) return;
  int m = 0;
  double sx = 0.0;
  double sy = 0.0;
  double sxx = 0.0;
  double sxy = 0.0;
  const int steps = RecordedSteps(store, k);
  for (int i = 1; i <= steps; ++i) {
    const double xi = store.SlotX[k][i];
    if (!Taken(store, xi)) continue;
    ++m;
    const double x = std::log10(store.SlotTime[k][i]);
    const double y = std::log10(-std::log(1 - xi));
    sx += x;
    sxx += x * x;
    sy += y;
    sxy += x * y;
  }
  if (m < 2) {
    store.SlotAvramiN[k] = NoFit;
    store.SlotLogK[k] = NoFit;
    return;
  }
  const double d = m * sxx - sx * sx;
  store.SlotAvramiN[k] = (m * sxy - sx * sy) / d;
  store.SlotLogK[k] = (sxx * sy - sxy * sx) / d;
}

std::optional<FitRange> AvramiFitRange(const store::SlotStore& store, int k) {
  if (!store::IsSlotNumber(k)) return std::nullopt;
  FitRange range;
  int m = 0;
  const int steps = RecordedSteps(store, k);
  for (int i = 1; i <= steps; ++i) {
    if (!Taken(store, store.SlotX[k][i])) continue;
    if (m++ == 0) range.first = i;
    range.last = i;
  }
  if (m < 2) return std::nullopt;
  return range;
}

}  // namespace polycryst::runs
