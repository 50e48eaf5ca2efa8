/*
 * Applies the two Savitzky-Golay filters in place through one template. At a halt or finish, it
 * turns a slot's raw rates into the smoothed row and its peak.
 */
#include "runs/smoothing.hpp"

#include <algorithm>
#include <array>

namespace polycryst::runs {

namespace {

constexpr int SmoothBufferSize = 5000;

template <int M>
void SmoothCubic(std::span<double> values, int first, int last, const std::array<double, M + 1>& w,
                 double inverseDivisor) {
  // A caller's bad range must not read or write outside the row or the buffer.
  first = std::max(first, 0);
  // Clamping keeps first..last inside both the row and the fixed buffer; a range shorter than one
  // window (2M + 1 points) is left unchanged.
  last = std::min({last, static_cast<int>(values.size()) - 1, SmoothBufferSize - 1});
  if (last - first < 2 * M) return;

  std::array<double, SmoothBufferSize> y;
  std::copy(values.begin() + first, values.begin() + last + 1, y.begin() + first);
  // For Smooth13 on 1..20 the centres are 7..14; entries 1..6 and 15..20 keep their values.
  for (int q = first + M; q <= last - M; ++q) {
    double s = w[0] * y[q];
    for (int i = 1; i <= M; ++i) s = (y[q - i] + y[q + i]) * w[i] + s;
    values[q] = s * inverseDivisor;
  }
}

// Each weight beside w0 counts twice, so the weights sum to the divisor: 25 + 2(24+21+16+9+0-11) =
// 143 and 7 + 2(6+3-2) = 21, which lets a constant row pass unchanged.
constexpr std::array<double, 7> Weights13{25, 24, 21, 16, 9, 0, -11};
constexpr std::array<double, 4> Weights7{7, 6, 3, -2};

}  // namespace

void Smooth13(std::span<double> values, int first, int last) {
  SmoothCubic<6>(values, first, last, Weights13, 1.0 / 143.0);
}

void Smooth7(std::span<double> values, int first, int last) {
  SmoothCubic<3>(values, first, last, Weights7, 1.0 / 21.0);
}

void SmoothRun(store::SlotStore& store, int k) {
  if (!store::HoldsRun(store, k)) return;
  const int n = std::clamp(store.StepIndex, 0, store::MaxStepLimit);
  store.SlotSteps[k] = n;
  store.SlotPeakRate[k] = 0.0;

  store::SeriesRow& smooth = store.SlotRateSmooth[k];
  for (int i = 1; i <= n; ++i) smooth[i] = store.SlotRate[k][i];
  Smooth13(smooth, 1, n);
  Smooth7(smooth, 1, n);

  if (store.SlotMode[k] != store::SlotMode::Cylindrite) {  // discs
    for (int i = 1; i <= n; ++i) {
      if (smooth[i] > store.SlotPeakRate[k]) {
        store.SlotPeakRate[k] = smooth[i];
        store.SlotPeakStep[k] = i;
      }
    }
  }
  // The maximum counts only if the curve has clearly come down from it.
  if (smooth[n] * 1.2 > store.SlotPeakRate[k]) {
    store.SlotPeakRate[k] = 0.0;
    store.SlotPeakStep[k] = 0;
  }
}

}  // namespace polycryst::runs
