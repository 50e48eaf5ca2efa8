#pragma once
// The two plots of the Analysis page as figures for a report. Each plot is drawn by the
// window's own code at the window's start-up size, inside a margin that holds what the
// page shows around it as labels (the plot's title, the axis numbers and titles, the
// spans of the rate plot, the crystallinities along the Avrami plot's right edge), and
// what a report needs besides: the fitted line of each run on the Avrami plot and, under
// each plot, a legend with one line per shown run: its slot, mode, N, h, n and log K,
// beside a square of the colour of its points. The background is the window colour.
// Each plot, and the Avrami plot's vertical title, is cut at the edges of its surface as
// the page's surface of that size cuts it.

#include <string>

#include "analysis/plots.hpp"
#include "store/slots.hpp"
#include "toolkit/canvas.hpp"

namespace polycryst::analysis {

struct FigureLayout {
  int width = 0;  // of the whole figure
  int height = 0;
  int plotLeft = 0;  // the plot's top-left corner in the figure
  int plotTop = 0;
};

inline constexpr AvramiPlot AvramiFigurePlot{};  // 250 x 450
inline constexpr RatePlot RateFigurePlot{};      // 350 x 200, spans 200, 0.0016 and 1
inline constexpr FigureLayout AvramiFigure{480, 720, 110, 50};
inline constexpr FigureLayout RateFigure{570, 470, 80, 50};
// The legend's first line is this far below the plot's bottom edge; a line per run.
inline constexpr int LegendGap = 60;
inline constexpr int LegendLine = 20;

void DrawAvramiFigure(toolkit::Canvas& canvas, const store::SlotStore& store);
void DrawRateFigure(toolkit::Canvas& canvas, const store::SlotStore& store);
// The two figures as SVG documents: what the batch tool's --plots and the window's
// "Save the plots (SVG)" write.
std::string AvramiFigureSvg(const store::SlotStore& store);
std::string RateFigureSvg(const store::SlotStore& store);

}  // namespace polycryst::analysis
