/*
 * Draws the Avrami plot and the X and rate plot onto a Canvas from the slot store, slot 1 to
 * SlotCount in turn. DrawAvramiPlot lays down the frame, the band above the fit's upper limit, the
 * grid, the ticks and the dotted X* row, then each slot's dots and, when asked, its fit line;
 * DrawRatePlot draws its frame and dotted row, then each shown slot's curves and peak marks. The
 * pen and brush set just before each shape decide its colour, and later shapes paint over earlier
 * ones.
 */
#include "analysis/plots.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "runs/avrami.hpp"

namespace polycryst::analysis {

namespace {

using toolkit::Canvas;
using toolkit::PenStyle;
using toolkit::Rgb;

constexpr Rgb Window = toolkit::WindowColour;

// At width 250: t = 1 gives (0 + 1) x 250 / 5 = 50, t = 10 gives 100, and t = 10^4 reaches the
// right edge at 250.
double Px(const AvramiPlot& p, double t) { return (std::log10(t) + 1) * p.width / 5; }
// At height 450, X = 1 - 1/e gives -ln(1 - X) = 1 and log10 of 0, so 450 - 7 x 450 / 9 = 100;
// larger X lies higher up.
double Py(const AvramiPlot& p, double x) { return p.height - (std::log10(-std::log(1 - x)) + 7) * p.height / 9; }

// The cast truncates toward zero, so -0.5 becomes 0, not -1.
int Trunc(double v) { return static_cast<int>(v); }

void Dot(Canvas& c, double px, double py) { c.Ellipse(Trunc(px - 2), Trunc(py - 2), Trunc(px + 2), Trunc(py + 2)); }

}  // namespace

void DrawAvramiPlot(Canvas& c, const AvramiPlot& p, const store::SlotStore& store, const AvramiExtras& extras) {
  const int w = p.width;
  const int h = p.height;
  c.brushColour = Window;
  c.penColour = toolkit::Black;
  c.penStyle = PenStyle::Solid;
  c.Rectangle(0, 0, w, h - 1);

  c.brushColour = BandGrey;
  c.penColour = BandGrey;
  // Rows from the top down to the fit's upper limit hold X above that limit, and this band shades
  // them.
  c.Rectangle(1, 1, w - 1, Trunc(Py(p, store.FitUpperLimit)));

  c.penColour = GridGrey;
  for (int i = 1; i <= 4; ++i) {
    // With integer division, a 250-wide plot gets lines at 50, 100, 150 and 200 (log10 t from 0 to
    // 3), and a 450-high one gets rows every 50 pixels, one per decade of -ln(1 - X).
    c.MoveTo((w / 5) * i, 0);
    c.LineTo((w / 5) * i, h);
  }
  for (int j = 1; j <= 8; ++j) {
    c.MoveTo(0, (h / 9) * j);
    c.LineTo(w, (h / 9) * j);
  }
  const auto tick = [&](double x) {
    const int y = Trunc(Py(p, x));
    c.MoveTo(w, y);
    c.LineTo(w - 10, y);
  };
  // q from 10 to 90 gives ticks at X = 0.9 down to 0.1, each 10 pixels long from the right edge.
  for (int q = 10; q <= 90; q += 10) tick(1 - q * 0.01);
  for (double x : {0.05, 0.95, 0.99, 0.999, 0.9999, 0.99999}) tick(x);

  c.penStyle = PenStyle::Dot;
  // 1 - 0.606531 = 0.393469 gives -ln(0.606531) of about 0.5, log10 of about -0.30103, and at
  // height 450 row 450 - 6.69897 x 50 = 115.05, truncated to 115.
  const int yStar = Trunc(Py(p, 1 - PeakAmorphousFraction));
  c.MoveTo(w, yStar);
  c.LineTo(0, yStar);
  c.penStyle = PenStyle::Solid;

  for (int k = 1; k <= store::SlotCount; ++k) {
    // The fit line follows its slot's dots, so a later slot paints over both.
    DrawAvramiSlot(c, p, store, k);
    if (extras.fittedLines) DrawAvramiFitLine(c, p, store, k);
  }
}

void DrawAvramiFitLine(Canvas& c, const AvramiPlot& p, const store::SlotStore& store, int k) {
  if (!store::HoldsRun(store, k) || store.SlotShown[k] != 1) return;
  // Written as !(n > 0) so that a NaN n is rejected as well.
  if (!(store.SlotAvramiN[k] > 0)) return;
  const auto range = runs::AvramiFitRange(store, k);
  if (!range) return;
  const auto point = [&](int i) {
    const double logT = std::log10(store.SlotTime[k][i]);
    const double y = store.SlotAvramiN[k] * logT + store.SlotLogK[k];
    // The same mapping as Px and Py, with n log10 t + log K in place of log10(-ln(1 - X)): n = 2,
    // log K = -4 and t = 100 give y = 0, so the point lands at (150, 100) on a 250 x 450 plot.
    return std::pair{Trunc((logT + 1) * p.width / 5), Trunc(p.height - (y + 7) * p.height / 9)};
  };
  const bool spherulite = store.SlotMode[k] != store::SlotMode::Cylindrite;  // discs
  c.penColour = spherulite ? SpheruliteBlue : CylindriteRed;
  c.penStyle = PenStyle::Solid;
  const auto [x0, y0] = point(range->first);
  const auto [x1, y1] = point(range->last);
  c.MoveTo(x0, y0);
  c.LineTo(x1, y1);
}

void DrawAvramiTitle(Canvas& c, int surfaceHeight) {
  c.brushColour = Window;
  c.font = toolkit::Font{"Arial", 16, false, std::nullopt, 90};
  c.TextOut(0, surfaceHeight, "Log ( -Ln [ 1 - X ] )");
}

void DrawAvramiSlot(Canvas& c, const AvramiPlot& p, const store::SlotStore& store, int k) {
  if (!store::HoldsRun(store, k)) return;
  const bool spherulite = store.SlotMode[k] != store::SlotMode::Cylindrite;  // discs
  const Rgb colour = spherulite ? SpheruliteBlue : CylindriteRed;
  bool dotted = false;
  double lastX = 0;
  double lastY = 0;
  if (store.SlotShown[k] == 1) {
    for (int i = 1; i <= store.SlotSteps[k]; ++i) {
      c.penColour = colour;
      c.brushColour = colour;
      const double x = store.SlotX[k][i];
      // Only 0 < X < 1 is plotted: X = 0 gives log10(0) and X = 1 gives ln(0), neither of which is
      // finite.
      if (x <= 0 || x >= 1) continue;
      lastX = Px(p, store.SlotTime[k][i]);
      lastY = Py(p, x);
      Dot(c, lastX, lastY);
      dotted = true;
    }
  }
  // The slot's number goes 15 pixels above the last dot drawn.
  if (dotted) {
    c.penColour = toolkit::Black;
    c.brushColour = Window;
    c.TextOut(Trunc(lastX), Trunc(lastY - 15), std::to_string(k));
  }
  const int peak = store.SlotPeakStep[k];
  // The peak step gets a hollow dot, in the window colour with a blue rim, only for a shown
  // spherulite slot with a peak step above 0.
  if (peak > 0 && store.SlotShown[k] == 1 && spherulite) {
    c.brushColour = Window;
    c.penColour = SpheruliteBlue;
    Dot(c, Px(p, store.SlotTime[k][peak]), Py(p, store.SlotX[k][peak]));
  }
}

void DrawRatePlot(Canvas& c, const RatePlot& p, const store::SlotStore& store) {
  c.penColour = toolkit::Black;
  c.penStyle = PenStyle::Solid;
  c.brushColour = Window;
  c.Rectangle(0, 0, p.width, p.height);
  c.penColour = DottedGrey;
  c.penStyle = PenStyle::Dot;
  // At height 200, 200 x 0.6065307 = 121.3 gives row 121.
  const int y = Trunc(p.height * PeakAmorphousFractionRatePlot);
  c.MoveTo(0, y);
  c.LineTo(p.width, y);
  c.penStyle = PenStyle::Solid;
  for (int k = 1; k <= store::SlotCount; ++k) {
    // This plot checks only SlotShown, not HoldsRun.
    if (store.SlotShown[k] == 1) DrawRateSlot(c, p, store, k);
  }
}

void DrawRateSlot(Canvas& c, const RatePlot& p, const store::SlotStore& store, int k) {
  const double w = p.width;
  const double h = p.height;
  const auto& time = store.SlotTime[k];
  const auto& xs = store.SlotX[k];
  const auto& rates = store.SlotRateSmooth[k];
  const auto px = [&](int i) { return Trunc(w * time[i] / p.timeSpan); };
  const auto pyX = [&](int i) { return Trunc((1 - xs[i] / p.xSpan) * h); };
  // The rate is scaled by 0.01 before division by rateSpan: a rate of 0.08 gives 0.0008 / 0.0016 =
  // 0.5, row 100 of 200.
  const auto pyR = [&](int i) { return Trunc((1 - 0.01 * rates[i] / p.rateSpan) * h); };
  const bool spherulite = store.SlotMode[k] != store::SlotMode::Cylindrite;  // discs
  const int steps = store.SlotSteps[k];

  c.penColour = spherulite ? SpheruliteBlue : CylindriteRed;
  // The last step is left out; points beyond the right edge are skipped without moving the pen, so
  // the next point drawn joins to the last one inside.
  for (int i = 1; i <= steps - 1; ++i) {
    if (i == 1) {
      c.MoveTo(px(i), pyX(i));
    } else if (px(i) <= w) {
      c.LineTo(px(i), pyX(i));
    }
  }

  int i = 0;
  while (!(xs[i] >= 0.9 || i >= 0.9 * p.timeSpan || i >= steps)) ++i;
  const int lx = Trunc(time[i] * w / p.timeSpan);
  const int ly = Trunc(h * (1 - xs[i]));
  c.penColour = toolkit::Black;
  c.penStyle = PenStyle::Solid;
  c.TextOut(lx + 1, ly + 1, std::to_string(k));

  c.penColour = spherulite ? SpheruliteRateBlue : CylindriteRateOrange;
  const int peak = store.SlotPeakStep[k];
  if (spherulite) {
    c.brushColour = SpheruliteBlue;
    c.Ellipse(px(peak) - 2, pyX(peak) - 2, px(peak) + 2, pyX(peak) + 2);
  }
  for (int j = 1; j <= steps - 1; ++j) {
    if (j == 1) {
      c.MoveTo(px(j), pyR(j));
    } else if (px(j) <= w && pyR(j) < h - 1) {
      c.LineTo(px(j), pyR(j));
    }
  }
  if (spherulite) {
    c.brushColour = SpheruliteBlue;
    c.Ellipse(px(peak) - 2, pyR(peak) - 2, px(peak) + 2, pyR(peak) + 2);
  }
  c.penStyle = PenStyle::DashDot;
  c.penColour = toolkit::Black;
  c.brushColour = Window;
  // A dash-dot line at the peak time rises from the bottom through the rate peak to the X peak.
  c.MoveTo(px(peak), p.height);
  c.LineTo(px(peak), pyR(peak));
  c.LineTo(px(peak), pyX(peak));
  c.penStyle = PenStyle::Solid;
}

}  // namespace polycryst::analysis
