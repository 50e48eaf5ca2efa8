#pragma once
// The two plots of the Analysis page, drawn through a Canvas from the slot store.
//
// Avrami plot: log10 t from -1 to 4 across W, log10(-ln(1 - X)) from -7 to 2 up H:
//   px = (log10 t + 1) W / 5,   py = H - (log10(-ln(1 - X)) + 7) H / 9.
// X and dX/dt plot: x = W t / PlotTimeSpan, yX = (1 - X / PlotXSpan) H,
//   yR = (1 - 0.01 rate / PlotRateSpan) H.
// Every coordinate is truncated toward zero.
//
// The window draws the plots as they are. A report adds, through the same code, the
// fitted straight line of each shown run: log10(-ln(1 - X)) = n log10 t + log K from
// the time of the first to that of the last step the fit takes, in the run's colour.

#include "store/slots.hpp"
#include "toolkit/canvas.hpp"

namespace polycryst::analysis {

struct AvramiPlot {
  int width = 250;
  int height = 450;
};

struct RatePlot {
  int width = 350;
  int height = 200;
  double timeSpan = 200.0;
  double rateSpan = 0.0016;
  double xSpan = 1.0;
};

// 1 - X at the rate maximum of an Avrami run with n = 2, exp(-(n - 1) / n) = exp(-1/2),
// that is X* = 0.3935: both plots mark it with a dotted line. The Avrami plot takes the
// value to six digits, the rate plot (and its label) to seven; each rounding decides a
// pixel row of its plot, so each stays as it is.
inline constexpr double PeakAmorphousFraction = 0.606531;
inline constexpr double PeakAmorphousFractionRatePlot = 0.6065307;

inline constexpr toolkit::Rgb BandGrey{240, 240, 240};
inline constexpr toolkit::Rgb GridGrey{176, 176, 176};
inline constexpr toolkit::Rgb DottedGrey{144, 144, 144};
inline constexpr toolkit::Rgb SpheruliteBlue{0, 0, 255};
inline constexpr toolkit::Rgb CylindriteRed{255, 64, 64};
inline constexpr toolkit::Rgb SpheruliteRateBlue{110, 192, 255};
inline constexpr toolkit::Rgb CylindriteRateOrange{255, 192, 0};

// What a report draws beyond the window's plot.
struct AvramiExtras {
  bool fittedLines = false;
};

// The whole Avrami plot. The plots only draw: the fit they show is the one the run's
// record holds (runs/avrami.hpp).
void DrawAvramiPlot(toolkit::Canvas& canvas, const AvramiPlot& plot, const store::SlotStore& store,
                    const AvramiExtras& extras = {});
void DrawAvramiSlot(toolkit::Canvas& canvas, const AvramiPlot& plot, const store::SlotStore& store, int k);
// The fitted line of slot k as last fitted; nothing for a hidden slot or one without n > 0.
void DrawAvramiFitLine(toolkit::Canvas& canvas, const AvramiPlot& plot, const store::SlotStore& store, int k);
// The vertical axis title, reading upwards from the bottom-left of its surface.
void DrawAvramiTitle(toolkit::Canvas& canvas, int surfaceHeight);

void DrawRatePlot(toolkit::Canvas& canvas, const RatePlot& plot, const store::SlotStore& store);
void DrawRateSlot(toolkit::Canvas& canvas, const RatePlot& plot, const store::SlotStore& store, int k);

}  // namespace polycryst::analysis
