#pragma once
// The three plots of a lab, drawn through a Canvas on the whole of its surface, so that
// the window's paint box, the page's canvas and an SVG document all show the same plot:
//
//   Avrami plot     log10(-ln(1 - X)) against log10 t: the first repeat of each line, its
//                   points (the steps with 0 < X < 1) and its fitted straight line from the
//                   time of the first to that of the last step the fit took; with the
//                   theory, the theory's line log10 K + n log10 t across the plot, dashed
//                   in the line's colour. A line's legend entry: its run text (with its
//                   field= unless 1000) and the mean n of its repeats' fits.
//   Half time plot  the mean over a line's repeats of log10 t½ (those that reached
//                   X = 0.5; taken from the records) with bars of +-1 sd of log10 t½,
//                   against log10 N; one series per mode, height and field, and in its
//                   legend entry the least-squares slope through its m points,
//                   b = (m Sxy - Sx Sy) / (m Sxx - Sx^2) (none without two different N);
//                   with the theory, the theory's slope -1/n there and its log10 t½
//                   across the plot, dashed in the series' colour.
//   Exponent plot   the mean fitted n over a line's repeats with bars of +-1 sd, at x = the
//                   line's place 1..L, labelled below with its mode, N, h and field in a
//                   few short lines; when they do not fit side by side, in one line that
//                   reads upwards, or when that would take more than a quarter of the
//                   height, by the place alone, as the legend numbers the lines. With the
//                   theory, n = 2 where there are spherulites and n = 1 where there are
//                   cylindrites, dashed across the plot.
//
// Each plot has a title, a frame with the axes' numbers and titles, and a legend under
// it. Every value maps into the frame's pixels x1..x2-1 by y1..y2-1 (LabPlotFrame) as
//
//   px = x1 + round((x - xMin) (x2 - 1 - x1) / (xMax - xMin))
//   py = y2 - 1 - round((y - yMin) (y2 - 1 - y1) / (yMax - yMin))
//
// with the limits round numbers a little beyond the values: the points, the bars and, in
// the half time and exponent plots, the theory's values at the points whether shown or
// not, so that the limits take in the same values either way (the exponent plot's x runs
// from 0.5 to L + 0.5). All of the data, and the lines that leave the frame, are drawn
// with the canvas clipped to the frame.
//
// Series differ by colour (the Okabe-Ito colours that read on white) and by marker,
// within 11 x 11 pixels centred on the point's pixel (a circle is the ellipse inscribed
// in x - 4 .. x + 4 by y - 4 .. y + 4): series i takes colour i and marker i, each taken
// round again past the last. Line l (from 0) of the lab is series l, so that it looks
// the same in every plot; a series of the half time plot looks as its first line. Of
// the hundreds of steps of a run, the Avrami plot marks a point only where it lies at
// least MarkerSpacing pixels (across or up) from the last one marked of its line, so
// that the fitted line shows between them.

#include <string>
#include <string_view>
#include <vector>

#include "analysis/lab_records.hpp"
#include "sim/start.hpp"
#include "store/slots.hpp"
#include "toolkit/canvas.hpp"

namespace polycryst::analysis {

inline constexpr int LabPlotWidth = 640;  // the report's
inline constexpr int LabPlotHeight = 480;
inline constexpr int MarkerSpacing = 10;

// The first repeat of a lab line, as its slot held it.
struct LabLineSeries {
  sim::RunConditions conditions;
  std::vector<double> time;  // of steps 1..SlotSteps, step i at [i - 1]
  std::vector<double> x;
  double n = 0.0;  // the fit's, which gave none unless n > 0
  double logK = 0.0;
  int fitFirst = 0;  // the first and the last step the fit took (runs::AvramiFitRange); 0 without
  int fitLast = 0;
  friend bool operator==(const LabLineSeries&, const LabLineSeries&) = default;
};

LabLineSeries LabLineSeriesOf(const store::SlotStore& store, int k, const sim::RunConditions& conditions);

struct LabPlotData {
  std::vector<LabLineSeries> lines;  // line l (from 0) of the lab: its first repeat
  std::vector<RunRecord> records;    // every repeat of every line, in job order (run = l + 1)
};

enum class LabPlotKind { Avrami, HalfTime, Exponent };

// Where a plot put its values: the frame's pixels (its border included) and the values
// at its edges.
struct LabPlotFrame {
  toolkit::PixelArea area;
  double xMin = 0.0;
  double xMax = 1.0;
  double yMin = 0.0;
  double yMax = 1.0;
};

enum class Marker { Circle, Square, Triangle, Diamond, Cross, Plus, TriangleDown, Ring };

struct SeriesStyle {
  toolkit::Rgb colour;
  Marker marker = Marker::Circle;
};

SeriesStyle LabSeriesStyle(int series);
void DrawMarker(toolkit::Canvas& canvas, Marker marker, int x, int y, toolkit::Rgb colour);

// theory: false leaves out every line, value and legend entry of the theory.
LabPlotFrame DrawLabPlot(toolkit::Canvas& canvas, LabPlotKind kind, const LabPlotData& data, bool theory);

std::string_view LabPlotTitle(LabPlotKind kind);

// The plot as a standalone SVG document of width x height, with its title and, as the
// description, what it plots and its legend's entries in words.
std::string LabPlotSvg(LabPlotKind kind, const LabPlotData& data, int width, int height, bool theory);

}  // namespace polycryst::analysis
