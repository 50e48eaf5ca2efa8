#include "sim/nucleation.hpp"

#include <algorithm>
#include <cmath>

namespace polycryst::sim {

double ExpOfMinus(double x) {
  // Halved until the series converges fast, then squared back: e^-x = (e^-(x/2^h))^(2^h).
  int halvings = 0;
  while (x > 0.5) {
    x *= 0.5;
    ++halvings;
  }
  double term = 1.0, sum = 1.0;
  for (int i = 1; i <= 20; ++i) {
    term = term * -x / i;
    sum += term;
  }
  for (; halvings > 0; --halvings) sum *= sum;
  return sum;
}

std::int32_t PoissonCount(Generator& generator, double mean) {
  const double u = (generator.Draw() + 0.5) / 2147483648.0;
  double p = ExpOfMinus(mean);
  double sum = p;
  std::int32_t k = 0;
  // Past the mean the terms only shrink: once they vanish the sum cannot grow.
  while (u > sum && (p > 0.0 || k < mean)) {
    ++k;
    p = p * mean / k;
    sum += p;
  }
  return k;
}

std::size_t BirthRoom(double rate, int fieldScale) {
  // The expected births: M per step while the field is amorphous, which it is for about
  // Gamma(4/3) (3 / (pi I'))^(1/3) steps in all (I' per cell), or the step limit.
  const double mean = BirthMean(rate, FieldCellsOf(fieldScale));
  const double perCell = std::max(rate, MinNucleationRate) / RateCells;
  const double amorphousSteps =
      std::min(0.893 * std::cbrt(3.0 / (3.141592653589793 * perCell)), static_cast<double>(StepLimitOf(fieldScale)));
  const double expected = mean * amorphousSteps;
  const double room = expected + 8.0 * std::sqrt(expected) + 64.0;
  return static_cast<std::size_t>(std::min(room, static_cast<double>(FieldCellsOf(fieldScale))));
}

std::int32_t GrowingNuclei(const Field& field, int t) {
  std::size_t n = field.Born.size();
  while (n > 0 && field.Born[n - 1].step >= t) --n;
  return static_cast<std::int32_t>(n);
}

}  // namespace polycryst::sim
