#include "runs/avrami.hpp"

#include <algorithm>
#include <cmath>

namespace polycryst::runs {

namespace {

// X = 0 has no logarithm: a sporadic run's steps before its first birth.
bool Taken(const store::SlotStore& store, double x) {
  return x > 0.0 && x >= store.FitLowerLimit && x <= store.FitUpperLimit;
}

int RecordedSteps(const store::SlotStore& store, int k) {
  return std::clamp(store.SlotSteps[k], 0, store::MaxStepLimit);
}

// Calls visit(i) for each step i the fit of slot k takes, in order; returns how many.
template <typename Visit>
int VisitFitSteps(const store::SlotStore& store, int k, Visit visit) {
  int m = 0;
  const int steps = RecordedSteps(store, k);
  for (int i = 1; i <= steps; ++i) {
    if (!Taken(store, store.SlotX[k][i])) continue;
    ++m;
    visit(i);
  }
  return m;
}

// The fit's coordinates of step i: log10 t and log10(-ln(1 - X)).
double FitX(const store::SlotStore& store, int k, int i) { return std::log10(store.SlotTime[k][i]); }
double FitY(const store::SlotStore& store, int k, int i) { return std::log10(-std::log(1 - store.SlotX[k][i])); }

}  // namespace

void FitAvramiSlot(store::SlotStore& store, int k) {
  if (!store::IsSlotNumber(k)) return;
  double sx = 0.0;
  double sy = 0.0;
  double sxx = 0.0;
  double sxy = 0.0;
  const int m = VisitFitSteps(store, k, [&](int i) {
    const double x = FitX(store, k, i);
    const double y = FitY(store, k, i);
    sx += x;
    sxx += x * x;
    sy += y;
    sxy += x * y;
  });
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
  const int m = VisitFitSteps(store, k, [&](int i) {
    if (range.first == 0) range.first = i;
    range.last = i;
  });
  if (m < 2) return std::nullopt;
  return range;
}

std::optional<double> AvramiLogKWithN(const store::SlotStore& store, int k, double n) {
  if (!store::IsSlotNumber(k)) return std::nullopt;
  double sum = 0.0;
  const int m = VisitFitSteps(store, k, [&](int i) { sum += FitY(store, k, i) - n * FitX(store, k, i); });
  if (m < 2) return std::nullopt;
  return sum / m;
}

}  // namespace polycryst::runs
