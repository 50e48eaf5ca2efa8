#pragma once
// The texts of the summary table: one row per slot, the run's conditions, its end
// time, the time and crystallinity at the rate maximum, the Avrami n and log K, and
// the nucleus density recomputed from K.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "store/slots.hpp"

namespace polycryst::analysis {

inline constexpr int SummaryColumns = 12;
using SummaryRow = std::array<std::string, SummaryColumns>;

inline constexpr std::array<std::string_view, SummaryColumns> SummaryHeader{
    "Nr", "Field", "Mode", "Nuclei", "Ht", "ND", "Tend", "t*", "X*", "n", "Log(K)", "ND(exp)"};

// The pictures of the table's figures (times, X, n, log K) and of its densities.
inline constexpr std::string_view FigurePicture = " ##.####";
inline constexpr std::string_view DensityPicture = " #.###E+";

// Field, Mode, Nuclei, Ht and ND of a run as the table shows them. A sporadic run
// ("Spor.") shows the nuclei born so far, and as ND its rate per cell and time unit.
std::array<std::string, 5> ConditionsText(int cells, store::SlotMode mode, int nuclei, int height, double rate = 0.0);
// "Spher.", "Cylind." or "Spor.".
std::string ModeText(store::SlotMode mode);

// Row k (1..8) as the table shows it: the slot number, and for a slot that holds a run
// its conditions and results; n, Log(K) and ND(exp) only when the fit gave n > 0.
SummaryRow SummaryRowText(const store::SlotStore& store, int k);

// The results of the row as numbers, for files that other programs read. What the row
// leaves blank is absent here; t* and X*, which the row shows blank for a peak step of
// 0, are absent then too: the run has no rate maximum (every cylindrite run has none).
// Besides, two figures the row does not show: the half time and the log K of the fit
// with n held at the theory's (analysis/theory.hpp).
struct SlotFigures {
  double tend = 0.0;         // SlotSteps x TimeUnit
  bool atStepLimit = false;  // the run was stopped at its step limit: Tend is a lower bound
  std::optional<double> tStar;
  std::optional<double> xStar;
  std::optional<double> n;      // the fit's n, log K and ND(exp) when it gave n > 0
  std::optional<double> logK;
  std::optional<double> ndExp;  // 10^logK / SlotShape
  // t½, where X = 0.5: the time between the two steps around it, linear in X between
  // them (the step's own time where X is exactly 0.5); absent if X never reaches 0.5.
  std::optional<double> tHalf;
  // log K of the fit with n held at the theory's for the run's mode, on the same points
  // (runs::AvramiLogKWithN); absent where n is, so that it is taken over the same runs.
  std::optional<double> logKFixedN;
  friend bool operator==(const SlotFigures&, const SlotFigures&) = default;
};

// For a slot that holds a run.
SlotFigures SummaryFigures(const store::SlotStore& store, int k);

}  // namespace polycryst::analysis
