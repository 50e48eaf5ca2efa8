#pragma once
// One figure of a run over its repeats: how many repeats have it, their mean, standard
// deviation, smallest and largest value.
//
//   mean = (x_1 + ... + x_m) / m
//   sd   = sqrt( ((x_1 - mean)^2 + ... + (x_m - mean)^2) / (m - 1) )
//   se   = sd / sqrt(m), the standard error of the mean
//
// sd is the sample standard deviation (divisor m - 1): the repeats are a sample of the
// runs the model gives for these conditions, and it is their spread that a report
// states, which the population form (divisor m) underestimates for few repeats. With
// one value there is no spread to estimate and sd and se are absent. The sums run over the
// values in the order given, two passes (the mean first), so that the same values in
// the same order give the same bits. The mean is summed from the first value on (the
// differences from it), so that values that are all equal give exactly that value and
// an sd of 0, and it lies within [min, max] however it rounds.

#include <optional>
#include <span>

namespace polycryst::analysis {

struct Spread {
  int count = 0;  // with count 0 nothing else is set
  double mean = 0.0;
  std::optional<double> sd;
  std::optional<double> se;
  double min = 0.0;
  double max = 0.0;
};

Spread Describe(std::span<const double> values);

}  // namespace polycryst::analysis
