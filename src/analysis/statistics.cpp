#include "analysis/statistics.hpp"

#include <algorithm>
#include <cmath>

namespace polycryst::analysis {

Spread Describe(std::span<const double> values) {
  Spread s;
  s.count = static_cast<int>(values.size());
  if (values.empty()) return s;
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  s.min = *lo;
  s.max = *hi;
  // Summed as differences from the first value: equal values give exactly that value,
  // and nearly equal ones lose nothing to the size of the sum. What rounding is left
  // cannot take the mean outside the values.
  const double shift = values.front();
  double sum = 0.0;
  for (const double v : values) sum += v - shift;
  s.mean = std::clamp(shift + sum / s.count, s.min, s.max);
  if (s.count > 1) {
    double squares = 0.0;
    for (const double v : values) squares += (v - s.mean) * (v - s.mean);
    s.sd = std::sqrt(squares / (s.count - 1));
    s.se = *s.sd / std::sqrt(static_cast<double>(s.count));
  }
  return s;
}

}  // namespace polycryst::analysis
