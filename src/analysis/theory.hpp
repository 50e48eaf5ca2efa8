#pragma once
// What the Avrami model predicts for a run, to set beside what the runs give.
//
// The nuclei are all present at t = 0 (or, sporadic, born at a constant rate I per cell
// and time unit: the run's rate / 10^6) and grow at G = 1 cell per time unit in a field
// of A cells; with X = 1 - exp(-K t^n):
//
//   spherulites (discs):                          n = 2,  K = pi N G^2 / A
//   cylindrites (plates beside needles of h):     n = 1,  K = 2 h N G / A
//   sporadic (discs born all along):              n = 3,  K = pi I G^2 / 3
//   half time, X(t½) = 0.5:                       t½ = (ln 2 / K)^(1/n)
//
// K's unit is time^-n, so a log K is compared only with one of the same n: a run's
// free fit gives its own n, the refit with n held at the theory's (SlotFigures'
// logKFixedN) the log K to compare with the theory's.

#include "sim/start.hpp"
#include "store/slots.hpp"

namespace polycryst::analysis {

struct AvramiTheory {
  double n = 0.0;
  double k = 0.0;
  double logK = 0.0;  // log10 K
  double tHalf = 0.0;
};

// The theory's n for a growth mode: 2 for spherulites, 1 for cylindrites, 3 for sporadic.
double TheoryAvramiN(store::SlotMode mode);

// For nuclei N, needle height h (cylindrites only), a field of `cells` cells and the
// rate (sporadic only, per 10^6 cells and time unit).
AvramiTheory TheoryOf(store::SlotMode mode, int nuclei, int height, int cells, double rate = 0.0);
AvramiTheory TheoryOf(const sim::RunConditions& conditions);

}  // namespace polycryst::analysis
