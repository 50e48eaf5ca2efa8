#pragma once
// Sporadic nucleation: nuclei born at a constant rate I during a run (nuclei per 10^6
// cells per time unit).
//
// At every step t, before the fronts move, the number of positions is drawn as a Poisson
// number of mean M = I x cells / 10^6, then each position's x and y in turn, as StartRun
// places nuclei. A position on a crystalline cell (one taken by a nucleus born earlier in
// the same step included) is dropped. Every other one is a nucleus born at step t: it
// takes its own cell at once, painted in the colour of angle 0, and at step t' > t its
// front is the ring of radius (t' - t) x TimeUnit, as a nucleus placed at the start
// (step 0) has radius t' x TimeUnit at step t'. Its disc j steps after its birth is thus
// its cell and the rings 1..j, the disc of a nucleus placed at the start after step j.
//
// The Poisson count takes one draw u of the generator, U = (u + 0.5) / 2^31, and is the
// least k with U <= P(0) + ... + P(k), the terms summed in that order from
// P(0) = e^-M and P(k) = P(k - 1) x M / k. e^-M is made of additions, multiplications and
// divisions only, which every IEEE machine rounds alike: no libm, no std:: distribution,
// so every build gives the same runs.

#include <cstddef>
#include <cstdint>

#include "sim/field.hpp"
#include "sim/generator.hpp"

namespace polycryst::sim {

inline constexpr double MinNucleationRate = 0.1;
inline constexpr double MaxNucleationRate = 100.0;
inline constexpr double RateCells = 1e6;  // the rate counts nuclei per this many cells

inline constexpr bool IsNucleationRate(double rate) { return rate >= MinNucleationRate && rate <= MaxNucleationRate; }

// e^-x for 0 <= x <= 1000.
double ExpOfMinus(double x);

// A Poisson number of mean `mean` (0 to 400 and a little beyond) from one draw.
std::int32_t PoissonCount(Generator& generator, double mean);

// The mean number of positions drawn per step in a field of `cells` cells.
inline double BirthMean(double rate, std::int32_t cells) { return rate * cells / RateCells; }

// Births a run of this rate and field is very unlikely to exceed: the room reserved for
// them when it starts, so that the steps do not allocate.
std::size_t BirthRoom(double rate, int fieldScale);

// The births of step t: positions drawn and those on amorphous cells appended to
// field.Born, each handed to claim(x, y), which takes the cell and returns true when
// that filled the field. Returns true when the field is full.
template <class Claim>
bool BearNuclei(Field& field, Generator& generator, double mean, int t, Claim&& claim) {
  const std::int32_t count = PoissonCount(generator, mean);
  bool full = false;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t x = generator.RandomBelow(field.FieldSize);
    const std::int32_t y = generator.RandomBelow(field.FieldSize);
    if (field.Cell(x, y) != 0) continue;
    field.Born.push_back({x, y, t});
    full = claim(x, y) || full;
  }
  return full;
}

// The nuclei of field.Born born before step t, whose fronts move at step t: they come first.
std::int32_t GrowingNuclei(const Field& field, int t);

}  // namespace polycryst::sim
