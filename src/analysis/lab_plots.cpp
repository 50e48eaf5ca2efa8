/*
 * Draws the lab's three plots (Avrami, half time against N or I, and exponent n per line) onto a
 * toolkit canvas, either on screen or as SVG. Each Draw* function first turns the data into a
 * PlotPlan: axis titles, the extents of the values, legend entries and a note. Draw then has
 * Arrange lay out the legend, the axes with their round ticks and the frame. It paints the
 * backdrop, draws the data under a FrameClip, then draws the axes and legend, and returns the
 * frame together with a text description. The canvas's pen, brush and font are shared state that
 * every helper sets before it draws, and helpers put the pen style back to Solid after a dashed
 * stroke. Px and Py map values to pixels through the LabPlotFrame that Arrange fills.
 */
#include "analysis/lab_plots.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include "analysis/lab.hpp"
#include "analysis/statistics.hpp"
#include "analysis/theory.hpp"
#include "runs/avrami.hpp"
#include "runs/run_text.hpp"
#include "sim/field.hpp"
#include "toolkit/font.hpp"
#include "toolkit/format.hpp"
#include "toolkit/svg_canvas.hpp"

namespace polycryst::analysis {

namespace {

using toolkit::Canvas;
using toolkit::Font;
using toolkit::PenStyle;
using toolkit::PixelArea;
using toolkit::Rgb;

// Okabe and Ito's colours, which colour-blind readers tell apart, without their yellow,
// which does not read on white.
constexpr Rgb Palette[] = {{0, 114, 178}, {213, 94, 0},   {0, 158, 115}, {204, 121, 167},
                           {230, 159, 0}, {86, 180, 233}, {0, 0, 0}};
// There are eight markers against seven colours, and LabSeriesStyle indexes each list by its own
// modulus. Series 7 therefore takes the first colour again but the Ring marker, and a colour and
// marker pair repeats only after 56 series.
constexpr Marker Markers[] = {Marker::Circle, Marker::Square, Marker::Triangle,     Marker::Diamond,
                              Marker::Cross,  Marker::Plus,   Marker::TriangleDown, Marker::Ring};
// Used both to blank the surface and as the brush for text, and it also cuts the hole in the Ring
// marker.
constexpr Rgb Paper = toolkit::WindowColour;
constexpr Rgb GridColour{225, 225, 225};
constexpr Rgb TheoryGrey{90, 90, 90};  // the theory's lines that belong to no series

// All sizes are in pixels.
constexpr int Margin = 10;  // around everything
constexpr int TickLength = 5;
constexpr int LegendRow = 18;
constexpr int LegendSample = 24;  // the sample line with its marker, left of an entry's text
constexpr int LegendColumnGap = 12;
// The least room one axis interval may take: MakeAxis divides the frame's length by this, so a 400
// px wide frame gets 400 / 55 = 7 intervals.
constexpr int MinTickSpacingX = 55;
constexpr int MinTickSpacingY = 35;
// Upper bound for that count; MakeAxis also keeps it at 2 or more.
constexpr int MaxIntervals = 10;

// The title is bold; the label font's last argument is a rotation, and 90 is what the upright x
// labels and the y title use.
Font TitleFont() { return {"Arial", 16, true, std::nullopt, 0}; }
Font LabelFont(int rotation = 0) { return {"Arial", 13, false, std::nullopt, rotation}; }

// Sizes are estimated from the font rather than measured, and the whole layout rests on these
// estimates.
int TextWidth(std::string_view text) { return toolkit::EstimatedTextWidth(LabelFont(), text); }
int LineHeight() { return toolkit::EstimatedLineHeight(LabelFont()); }

// Two decimals, e.g. 2.049 gives "2.05", for the n values and slopes in legends.
std::string Fixed2(double v) { return toolkit::FormatPicture("0.00", v); }

// "spherulite:25", with " field=500" for a field other than the lab's usual one.
std::string LineText(const sim::RunConditions& conditions) {
  std::string text = runs::RunText(conditions);
  const int field = sim::FieldSizeOf(conditions.fieldScale);
  // The field is named only when it differs from the lab's default, so most legend texts stay
  // short.
  if (field != DefaultLabFieldSize) text += " field=" + std::to_string(field);
  return text;
}

// The rate of a sporadic line as its text has it: "5" of "sporadic:5".
std::string RateText(const sim::RunConditions& conditions) {
  const std::string text = runs::RunText(conditions);
  // With no ':' in the text, find gives npos, npos + 1 wraps to 0, and the whole text is returned.
  return text.substr(text.find(':') + 1);
}

// "spherulite\nN=25", "cylindrite\nN=100\nh=10\nfield=500", "sporadic\nI=5": narrow enough
// to stand side by side.
std::string StackedLineText(const sim::RunConditions& conditions) {
  // A cylindrite line gets both its own first word and an "h=" line for its height.
  const bool cylindrite = conditions.mode == store::SlotMode::Cylindrite;
  std::string text;
  if (conditions.mode == store::SlotMode::Sporadic) {
    text = "sporadic\nI=" + RateText(conditions);
  } else {
    text = (cylindrite ? "cylindrite\nN=" : "spherulite\nN=") + std::to_string(conditions.nuclei);
  }
  if (cylindrite) text += "\nh=" + std::to_string(conditions.height);
  const int field = sim::FieldSizeOf(conditions.fieldScale);
  if (field != DefaultLabFieldSize) text += "\nfield=" + std::to_string(field);
  return text;
}

// ---- values, axes and their round limits

struct Point {
  double x = 0.0;
  double y = 0.0;
};

// A range of finite values that starts empty (lo above hi). Add skips NaN and infinities, so a log
// of zero never stretches an axis.
struct Extent {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  void Add(double v) {
    if (!std::isfinite(v)) return;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  bool Empty() const { return lo > hi; }
};

struct Tick {
  double value = 0.0;
  std::string text;  // lines apart by '\n', stacked under the tick; one line when upright
};

// Splits on '\n' and keeps empty pieces: "" gives one empty line, and "a\n" gives "a" and "".
std::vector<std::string_view> TextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return lines;
    start = end + 1;
  }
}

// Upright labels are drawn as one line, so their stacked parts are joined with blanks.
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

// What a plot asks of one axis: its title, the extent of its values and, optionally, fixed tick
// labels.
struct AxisPlan {
  std::string title;
  Extent values;
  // Set: the axis runs from values.lo to values.hi exactly, with these ticks.
  std::optional<std::vector<Tick>> labels;
};

// The limits and ticks an axis finally has, in data values.
struct Axis {
  double min = 0.0;
  double max = 1.0;
  std::vector<Tick> ticks;
};

// The smallest of 1, 2 and 5 times a power of ten that is at least `raw`.
double NiceStep(double raw) {
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double m : {1.0, 2.0, 5.0}) {
    // The 1e-9 slack keeps a raw that ought to be exactly 0.2, but is a rounding error above it,
    // from being bumped up to 0.5.
    if (m * magnitude >= raw * (1 - 1e-9)) return m * magnitude;
  }
  // Reached when raw lies between 5 and 10 times its magnitude, e.g. 0.8 gives 1.
  return 10 * magnitude;
}

// Round limits a little beyond the values, at most `intervals` steps apart, ticked at
// every step.
Axis RoundAxis(Extent values, int intervals) {
  // With no finite values at all the axis still shows 0 to 1.
  if (values.Empty()) values = {0.0, 1.0};
  double lo = values.lo;
  double hi = values.hi;
  // A range of zero width, e.g. all values 2, becomes 1.5 to 2.5 so that the step below is never
  // zero.
  if (hi - lo < 1e-9 * std::max(1.0, std::abs(lo))) {
    lo -= 0.5;
    hi += 0.5;
  }
  const double pad = 0.04 * (hi - lo);  // no point on the frame's border
  lo -= pad;
  hi += pad;
  double step = NiceStep((hi - lo) / intervals);
  long first = 0;
  long last = 0;
  // Rounding both ends outwards can add an interval or two beyond the count. The step then grows
  // to the next nice value (the 1.01 factor makes NiceStep return a strictly larger one) until the
  // ticks fit.
  while (true) {
    // The slack stops a limit that lies on a multiple of the step, up to rounding, from being
    // pushed a whole step further out.
    first = std::lround(std::floor(lo / step + 1e-9));
    last = std::lround(std::ceil(hi / step - 1e-9));
    if (last - first <= intervals) break;
    step = NiceStep(step * 1.01);
  }
  // Both limits are multiples of the step, so the frame's borders carry ticks.
  Axis axis{static_cast<double>(first) * step, static_cast<double>(last) * step, {}};
  for (long k = first; k <= last; ++k) {
    const double v = static_cast<double>(k) * step;
    axis.ticks.push_back({v, toolkit::FormatGeneral(v)});
  }
  return axis;
}

// Fixed labels (the exponent plot's places) take the values' extent exactly, with no padding.
// Otherwise the interval count comes from the pixel length, e.g. 300 / 55 gives 5, clamped to 2 to
// 10 so that even a negative length still works.
Axis MakeAxis(const AxisPlan& plan, int length, int minSpacing) {
  if (plan.labels) return {plan.values.lo, plan.values.hi, *plan.labels};
  return RoundAxis(plan.values, std::clamp(length / minSpacing, 2, MaxIntervals));
}

// The clamp to plus or minus 1e6 keeps a value far off the frame within int before lround.
int Round(double v) { return static_cast<int>(std::lround(std::clamp(v, -1e6, 1e6))); }

// xMin maps to area.x1 and xMax to x2 - 1, the last column inside the right border.
int Px(const LabPlotFrame& f, double x) {
  return f.area.x1 + Round((x - f.xMin) * (f.area.x2 - 1 - f.area.x1) / (f.xMax - f.xMin));
}
// Screen y grows downwards, so yMin lands on the bottom row y2 - 1 and yMax on y1.
int Py(const LabPlotFrame& f, double y) {
  return f.area.y2 - 1 - Round((y - f.yMin) * (f.area.y2 - 1 - f.area.y1) / (f.yMax - f.yMin));
}

// ---- the plot around the data: layout, frame, axes, legend

struct LegendEntry {
  std::string text;
  Rgb colour;
  std::optional<Marker> marker;
  std::optional<PenStyle> line;  // a sample of the series' line
};

// Everything a plot needs besides the data drawing itself; Arrange, DrawAxes, DrawLegend and
// Description each read it.
struct PlotPlan {
  std::string_view title;
  AxisPlan x;
  AxisPlan y;
  std::vector<LegendEntry> legend;
  std::string note;  // for the description: what the dashed lines are
};

// The result of Arrange: the frame in pixels and values, the axes as placed, and where and how the
// legend's grid goes.
struct Layout {
  LabPlotFrame frame;
  Axis x;
  Axis y;
  bool uprightXLabels = false;  // reading upwards, when they do not fit side by side
  int xLabelsHeight = 0;
  int legendLeft = 0;
  int legendTop = 0;
  int legendColumns = 1;
  int legendRows = 0;
  int legendColumnWidth = 0;
};

int WidestLine(std::string_view text) {
  int widest = 0;
  for (const std::string_view line : TextLines(text)) widest = std::max(widest, TextWidth(line));
  return widest;
}

int WidestLabel(const std::vector<Tick>& ticks) {
  int widest = 0;
  for (const Tick& t : ticks) widest = std::max(widest, WidestLine(t.text));
  return widest;
}

// Never less than one, so even an axis without ticks keeps room for one line of labels.
int MostLines(const std::vector<Tick>& ticks) {
  std::size_t most = 1;
  for (const Tick& t : ticks) most = std::max(most, TextLines(t.text).size());
  return static_cast<int>(most);
}

// An upright label's width becomes the height it needs under the frame.
int WidestUpright(const std::vector<Tick>& ticks) {
  int widest = 0;
  for (const Tick& t : ticks) widest = std::max(widest, TextWidth(OneLine(t.text)));
  return widest;
}

// Each column is as wide as the widest entry (sample, 6 px, text) plus a gap. The gap is added
// back to the usable width because the last column needs none. Example: width 600, 5 entries,
// widest 150: columns of 162 px, (600 - 20 + 12) / 162 = 3 columns, (5 + 2) / 3 = 2 rows.
void ArrangeLegend(Layout& out, const PlotPlan& plan, int width) {
  int widest = 0;
  for (const LegendEntry& e : plan.legend) widest = std::max(widest, LegendSample + 6 + TextWidth(e.text));
  out.legendColumnWidth = widest + LegendColumnGap;
  // At least one, so that clamp's upper bound never falls below its lower one when the legend is
  // empty. The rows then come out as 0.
  const int entries = std::max<int>(1, static_cast<int>(plan.legend.size()));
  out.legendColumns = std::clamp((width - 2 * Margin + LegendColumnGap) / out.legendColumnWidth, 1, entries);
  out.legendRows = (static_cast<int>(plan.legend.size()) + out.legendColumns - 1) / out.legendColumns;
}

// The frame fills what the title, the axes' labels and the legend leave of the surface.
Layout Arrange(const Canvas& c, const PlotPlan& plan) {
  const int width = c.Width();
  const int height = c.Height();
  Layout out;
  ArrangeLegend(out, plan, width);
  // On a wide, low surface a legend under the frame would take most of its height: it
  // goes beside the frame, in one column, when that leaves the frame half the width.
  const int besideWidth = out.legendColumnWidth - LegendColumnGap;
  // Example: 6 rows of 18 px make 108, more than a third of a 300 px height. On an 800 px width
  // with a 150 px legend, 800 - 162 = 638 is at least 400, so the legend goes beside the frame.
  const bool beside = out.legendRows * LegendRow > height / 3 && width - besideWidth - 12 >= width / 2;
  if (beside) {
    out.legendColumns = 1;
    out.legendRows = static_cast<int>(plan.legend.size());
  }
  // Beside the frame the legend takes width and no height; below it, the reverse.
  const int legendHeight = beside ? 0 : out.legendRows * LegendRow;
  const int legendRoom = beside ? besideWidth + 12 : 0;

  const int top = Margin + toolkit::EstimatedLineHeight(TitleFont()) + 10;
  // The numbers on the left are not known yet: room for three digits.
  const int provisionalWidth =
      width - legendRoom - 2 * Margin - LineHeight() - 12 - TickLength - TextWidth("0.0") - 16;
  out.x = MakeAxis(plan.x, provisionalWidth, MinTickSpacingX);
  // Only fixed labels are checked for fit; numeric ticks are already spaced at MinTickSpacingX or
  // more.
  if (plan.x.labels && !out.x.ticks.empty()) {
    const int spacing = provisionalWidth / static_cast<int>(out.x.ticks.size());
    if (WidestLabel(out.x.ticks) > spacing - 4) {
      // Upwards while that leaves room for the plot, else only the numbers.
      out.uprightXLabels = WidestUpright(out.x.ticks) <= height / 4;
      if (!out.uprightXLabels) {
        // The fallback is the tick's value as a number, i.e. the place, which each exponent legend
        // entry starts with.
        for (Tick& t : out.x.ticks) t.text = toolkit::FormatGeneral(t.value);
      }
    }
  }
  out.xLabelsHeight = out.uprightXLabels ? WidestUpright(out.x.ticks) : MostLines(out.x.ticks) * LineHeight();
  // Measured up from the bottom: margin, legend, gap, x title, gap, x labels, gap, tick.
  const int bottom = height - Margin - legendHeight - 10 - LineHeight() - 4 - out.xLabelsHeight - 3 - TickLength;
  out.y = MakeAxis(plan.y, bottom - top, MinTickSpacingY);

  // Now that the y ticks are known: margin, the y title's line, a gap, the widest y label, a gap,
  // the tick.
  const int left = Margin + LineHeight() + 8 + WidestLabel(out.y.ticks) + 4 + TickLength;
  // A flat label is centred on its tick, so the last one reaches half its width past the right
  // border.
  const int lastHalf = out.uprightXLabels || out.x.ticks.empty() ? 0 : WidestLine(out.x.ticks.back().text) / 2;
  const int right = width - legendRoom - std::max(16, lastHalf + 4);
  // Keeps the frame at least two pixels each way on a surface too small for the rest.
  out.frame.area = {left, top, std::max(right, left + 2), std::max(bottom, top + 2)};
  out.frame.xMin = out.x.min;
  out.frame.xMax = out.x.max;
  out.frame.yMin = out.y.min;
  out.frame.yMax = out.y.max;

  const int legendWidth = out.legendColumns * out.legendColumnWidth - LegendColumnGap;
  if (beside) {
    out.legendTop = top;
    // Beside the frame the legend sits against the right margin at the frame's top, but never left
    // of the margin.
    out.legendLeft = std::max(Margin, width - Margin - legendWidth);
    return out;
  }
  out.legendTop = out.frame.area.y2 + TickLength + 3 + out.xLabelsHeight + 4 + LineHeight() + 10;
  // Below the x title, lined up with the frame's left edge unless it would then run past the right
  // margin.
  out.legendLeft = std::max(Margin, std::min(left, width - Margin - legendWidth));
  return out;
}

// Drawing inside the frame only, within whatever clip the caller's canvas had.
class FrameClip {
 public:
  // Saves the canvas's clip and narrows it to its overlap with the area. The destructor puts the
  // saved one back, even when there was none, so nested clips (the grid's inside the caller's)
  // unwind in order.
  FrameClip(Canvas& c, const PixelArea& area) : canvas_(c), outer_(c.Clip()) {
    c.ClipTo(outer_ ? toolkit::Overlap(*outer_, area) : area);
  }
  ~FrameClip() { canvas_.ClipTo(outer_); }
  // Not copyable, so the saved clip is restored exactly once.
  FrameClip(const FrameClip&) = delete;
  FrameClip& operator=(const FrameClip&) = delete;

 private:
  Canvas& canvas_;
  std::optional<PixelArea> outer_;
};

// Sets font and brush on every call, since markers and the backdrop leave the brush in other
// colours.
void Text(Canvas& c, const Font& font, int x, int y, std::string_view text) {
  c.font = font;
  c.brushColour = Paper;
  c.TextOut(x, y, text);
}

// The surface blank, the frame, and a light grid at the ticks inside it.
void DrawBackdrop(Canvas& c, const Layout& l) {
  const PixelArea& a = l.frame.area;
  c.penStyle = PenStyle::Solid;
  c.penColour = Paper;
  c.brushColour = Paper;
  // Blanks the whole surface before anything else is drawn.
  c.Rectangle(0, 0, c.Width(), c.Height());
  c.penColour = toolkit::Black;
  c.Rectangle(a.x1, a.y1, a.x2, a.y2);
  // The grid is clipped one pixel inside the frame so that it never draws over the black border.
  const FrameClip clip(c, PixelArea{a.x1 + 1, a.y1 + 1, a.x2 - 1, a.y2 - 1});
  c.penColour = GridColour;
  for (const Tick& t : l.x.ticks) {
    c.MoveTo(Px(l.frame, t.value), a.y1);
    c.LineTo(Px(l.frame, t.value), a.y2);
  }
  for (const Tick& t : l.y.ticks) {
    c.MoveTo(a.x1, Py(l.frame, t.value));
    c.LineTo(a.x2, Py(l.frame, t.value));
  }
}

void DrawAxes(Canvas& c, const PlotPlan& plan, const Layout& l) {
  const PixelArea& a = l.frame.area;
  const int line = LineHeight();
  c.penColour = toolkit::Black;
  c.penStyle = PenStyle::Solid;
  for (const Tick& t : l.x.ticks) {
    const int x = Px(l.frame, t.value);
    c.MoveTo(x, a.y2);
    c.LineTo(x, a.y2 + TickLength);
    const int labelTop = a.y2 + TickLength + 3;
    if (l.uprightXLabels) {
      const std::string text = OneLine(t.text);
      // Text read upwards starts at its lower end: labelTop plus its width puts the top at
      // labelTop, and half a line to the left centres it on the tick.
      Text(c, LabelFont(90), x - line / 2, labelTop + TextWidth(text), text);
      continue;
    }
    int y = labelTop;
    // Stacked labels: each line centred on the tick, one line height below the previous.
    for (const std::string_view part : TextLines(t.text)) {
      Text(c, LabelFont(), x - TextWidth(part) / 2, y, part);
      y += line;
    }
  }
  for (const Tick& t : l.y.ticks) {
    const int y = Py(l.frame, t.value);
    // Ticks start one pixel left of the frame's border and run outwards.
    c.MoveTo(a.x1 - 1, y);
    c.LineTo(a.x1 - 1 - TickLength, y);
    // Right-aligned against the tick and centred on it vertically.
    Text(c, LabelFont(), a.x1 - TickLength - 4 - TextWidth(t.text), y - line / 2, t.text);
  }
  const int centreX = (a.x1 + a.x2) / 2;
  Text(c, LabelFont(), centreX - TextWidth(plan.x.title) / 2, a.y2 + TickLength + 3 + l.xLabelsHeight + 4,
       plan.x.title);
  // Centred on the frame; one longer than the frame starts at its top and runs on down past it.
  const int yTitleWidth = TextWidth(plan.y.title);
  // y is where the upward title starts, at its lower end. Example: frame 40 to 240 with a 300 px
  // title: the centre gives 140 + 150 = 290, the max gives 40 + 300 = 340, so the title runs from
  // the frame's top down to 340.
  Text(c, LabelFont(90), Margin, std::max((a.y1 + a.y2) / 2 + yTitleWidth / 2, a.y1 + yTitleWidth), plan.y.title);
  // Over the frame, as far as the surface allows.
  const int titleWidth = toolkit::EstimatedTextWidth(TitleFont(), plan.title);
  // Centred over the frame, then pushed left to fit the right margin and kept at least at the left
  // margin.
  Text(c, TitleFont(), std::max(Margin, std::min(centreX - titleWidth / 2, c.Width() - Margin - titleWidth)), Margin,
       plan.title);
}

// A line two pixels wide from (x0, y0) to (x1, y1).
void ThickLine(Canvas& c, int x0, int y0, int x1, int y1) {
  c.MoveTo(x0, y0);
  c.LineTo(x1, y1);
  // The second stroke goes one pixel across the line's main direction: down for a flat line, right
  // for a steep one.
  const bool flat = std::abs(x1 - x0) >= std::abs(y1 - y0);
  c.MoveTo(x0 + (flat ? 0 : 1), y0 + (flat ? 1 : 0));
  c.LineTo(x1 + (flat ? 0 : 1), y1 + (flat ? 1 : 0));
}

void DrawLegend(Canvas& c, const PlotPlan& plan, const Layout& l) {
  const int line = LineHeight();
  for (std::size_t i = 0; i < plan.legend.size(); ++i) {
    const LegendEntry& e = plan.legend[i];
    // Down the first column, then the next, as a list reads.
    const int x = l.legendLeft + static_cast<int>(i) / l.legendRows * l.legendColumnWidth;
    const int y = l.legendTop + static_cast<int>(i) % l.legendRows * LegendRow + LegendRow / 2;
    if (e.line) {
      c.penColour = e.colour;
      c.penStyle = *e.line;
      ThickLine(c, x, y, x + LegendSample, y);
      // Back to solid, so that the marker and later strokes are not dashed.
      c.penStyle = PenStyle::Solid;
    }
    if (e.marker) DrawMarker(c, *e.marker, x + LegendSample / 2, y, e.colour);
    Text(c, LabelFont(), x + LegendSample + 6, y - line / 2, e.text);
  }
}

// ---- the data

// The part of the segment a-b within the frame's values (Liang and Barsky's clipping), so
// that no line is drawn far beyond the surface; none when it misses them.
std::optional<std::pair<Point, Point>> WithinFrame(const LabPlotFrame& f, Point a, Point b) {
  double t0 = 0.0;
  double t1 = 1.0;
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {a.x - f.xMin, f.xMax - a.x, a.y - f.yMin, f.yMax - a.y};
  for (int i = 0; i < 4; ++i) {
    // Parallel to this edge: entirely outside it (q < 0) means no part, otherwise this edge sets
    // no bound.
    if (p[i] == 0) {
      if (q[i] < 0) return std::nullopt;
      continue;
    }
    const double t = q[i] / p[i];
    // A negative p means the segment enters across this edge, which raises t0; a positive p means
    // it leaves, which lowers t1.
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
  }
  // Leaving before entering: the segment misses the frame.
  if (t0 > t1) return std::nullopt;
  // An end inside stays exactly where it was.
  const Point from = t0 == 0.0 ? a : Point{a.x + t0 * dx, a.y + t0 * dy};
  const Point to = t1 == 1.0 ? b : Point{a.x + t1 * dx, a.y + t1 * dy};
  return std::pair{from, to};
}

void DrawSegment(Canvas& c, const LabPlotFrame& f, Point a, Point b, Rgb colour, PenStyle style) {
  // Clipping in values first keeps pixel coordinates near the surface for lines whose ends lie far
  // off it.
  const auto part = WithinFrame(f, a, b);
  if (!part) return;
  c.penColour = colour;
  c.penStyle = style;
  ThickLine(c, Px(f, part->first.x), Py(f, part->first.y), Px(f, part->second.x), Py(f, part->second.y));
  c.penStyle = PenStyle::Solid;
}

// The theory's line y = y0 + slope (x - x0) across the frame, dashed.
void DrawTheoryLine(Canvas& c, const LabPlotFrame& f, Point through, double slope, Rgb colour) {
  const auto y = [&](double x) { return through.y + slope * (x - through.x); };
  // Evaluated at both x limits and then clipped in y. Example: through (0, -1) with slope 2 on x
  // from -1 to 2 gives (-1, -3) to (2, 3).
  DrawSegment(c, f, {f.xMin, y(f.xMin)}, {f.xMax, y(f.xMax)}, colour, PenStyle::Dash);
}

// A mean with its bar of +-1 sd, capped at both ends.
void DrawMeanAndBar(Canvas& c, const LabPlotFrame& f, double x, const Spread& s, SeriesStyle style) {
  const int px = Px(f, x);
  // Without an sd (a single repeat, for instance) only the marker is drawn.
  if (s.sd) {
    const int low = Py(f, s.mean - *s.sd);
    const int high = Py(f, s.mean + *s.sd);
    c.penColour = style.colour;
    c.penStyle = PenStyle::Solid;
    c.MoveTo(px, low);
    c.LineTo(px, high - 1);
    // Caps run from 5 px left of the bar to 6 px right of it.
    for (const int y : {low, high}) {
      c.MoveTo(px - 5, y);
      c.LineTo(px + 6, y);
    }
  }
  // Drawn last, over the bar.
  DrawMarker(c, style.marker, px, Py(f, s.mean), style.colour);
}

// What a plot shows, for a reader that does not see it.
std::string Description(const PlotPlan& plan) {
  std::string text = std::string(plan.title) + ": " + plan.y.title + " against " + plan.x.title + ".";
  for (const LegendEntry& e : plan.legend) text += " " + e.text + ".";
  if (!plan.note.empty()) text += " " + plan.note;
  return text;
}

struct Drawn {
  LabPlotFrame frame;
  std::string description;
};

// The figures of each line's repeats, lines in the order their records stand.
struct LineFigures {
  int run = 0;
  sim::RunConditions conditions;
  std::vector<const SlotFigures*> repeats;
};

// Records with the same run that follow one another form one line. The same run appearing again
// after another starts a new entry. The pointers refer into records, which must outlive the
// result.
std::vector<LineFigures> ByLine(std::span<const RunRecord> records) {
  std::vector<LineFigures> lines;
  for (const RunRecord& r : records) {
    if (lines.empty() || lines.back().run != r.run) lines.push_back({r.run, r.conditions, {}});
    lines.back().repeats.push_back(&r.figures);
  }
  return lines;
}

// Over a line's repeats that have it, of a figure or of a function of one.
template <class Of>
Spread SpreadOf(const LineFigures& line, Of of) {
  std::vector<double> values;
  for (const SlotFigures* f : line.repeats) {
    if (const std::optional<double> v = of(*f)) values.push_back(*v);
  }
  return Describe(values);
}

std::optional<double> FittedN(const SlotFigures& f) { return f.n; }

template <class Body>
Drawn Draw(Canvas& c, const PlotPlan& plan, Body drawData) {
  // The data is drawn after the backdrop and clipped to the frame; the axes and legend come after
  // that clip has ended, since they lie outside the frame.
  const Layout layout = Arrange(c, plan);
  DrawBackdrop(c, layout);
  {
    const FrameClip clip(c, layout.frame.area);
    drawData(layout.frame);
  }
  DrawAxes(c, plan, layout);
  DrawLegend(c, plan, layout);
  return {layout.frame, Description(plan)};
}

// ---- the Avrami plot

std::vector<Point> AvramiPoints(const LabLineSeries& s) {
  std::vector<Point> points;
  // Pairs up to the shorter of the two lists.
  for (std::size_t i = 0; i < s.time.size() && i < s.x.size(); ++i) {
    if (!(s.x[i] > 0 && s.x[i] < 1 && s.time[i] > 0)) continue;
    points.push_back({std::log10(s.time[i]), std::log10(-std::log(1 - s.x[i]))});
  }
  return points;
}

// The fit's steps count from 1 into time; they need a positive n, first before last, and last
// within the recorded steps.
bool HasFit(const LabLineSeries& s) {
  const int steps = static_cast<int>(std::min(s.time.size(), s.x.size()));
  return s.n > 0 && s.fitFirst >= 1 && s.fitFirst < s.fitLast && s.fitLast <= steps;
}

void DrawAvramiLine(Canvas& c, const LabPlotFrame& f, const LabLineSeries& s, SeriesStyle style, bool theory) {
  if (theory) {
    // In these coordinates the theory's line is log10 K + n log10 t: it passes through (0, logK)
    // with slope n.
    const AvramiTheory t = TheoryOf(s.conditions);
    DrawTheoryLine(c, f, {0.0, t.logK}, t.n, style.colour);
  }
  int lastX = 0;
  int lastY = 0;
  bool marked = false;
  for (const Point& p : AvramiPoints(s)) {
    const int x = Px(f, p.x);
    const int y = Py(f, p.y);
    // Markers closer than MarkerSpacing in both x and y to the last one drawn are skipped; no line
    // joins the points.
    if (marked && std::abs(x - lastX) < MarkerSpacing && std::abs(y - lastY) < MarkerSpacing) continue;
    DrawMarker(c, style.marker, x, y, style.colour);
    lastX = x;
    lastY = y;
    marked = true;
  }
  if (HasFit(s)) {
    // The fitted line n log10 t + logK, drawn only over the times of the steps the fit used.
    const auto fitted = [&](int step) {
      const double logT = std::log10(s.time[static_cast<std::size_t>(step - 1)]);
      return Point{logT, s.n * logT + s.logK};
    };
    DrawSegment(c, f, fitted(s.fitFirst), fitted(s.fitLast), style.colour, PenStyle::Solid);
  }
}

Drawn DrawAvrami(Canvas& c, const LabPlotData& data, bool theory) {
  PlotPlan plan{LabPlotTitle(LabPlotKind::Avrami), {"log10 t", {}, {}}, {"log10(-ln(1 - X))", {}, {}}, {}, {}};
  const std::vector<LineFigures> records = ByLine(data.records);
  for (std::size_t l = 0; l < data.lines.size(); ++l) {
    for (const Point& p : AvramiPoints(data.lines[l])) {
      plan.x.values.Add(p.x);
      plan.y.values.Add(p.y);
    }
    std::string text = LineText(data.lines[l].conditions);
    // Line l (counting from 0) is matched to the records of run l + 1.
    const auto own = std::find_if(records.begin(), records.end(),
                                  [&](const LineFigures& r) { return r.run == static_cast<int>(l) + 1; });
    const Spread n = own == records.end() ? Spread{} : SpreadOf(*own, FittedN);
    text += n.count > 0 ? ", mean n " + Fixed2(n.mean) : ", no fit";
    // The same index as DrawAvramiLine uses below, so legend and drawing agree.
    const SeriesStyle style = LabSeriesStyle(static_cast<int>(l));
    plan.legend.push_back({text, style.colour, style.marker, PenStyle::Solid});
  }
  if (theory) {
    plan.legend.push_back({"theory, dashed", TheoryGrey, {}, PenStyle::Dash});
    plan.note = "Dashed: the theory's line log10 K + n log10 t of each line, in its colour.";
  }
  return Draw(c, plan, [&](const LabPlotFrame& f) {
    for (std::size_t l = 0; l < data.lines.size(); ++l) {
      DrawAvramiLine(c, f, data.lines[l], LabSeriesStyle(static_cast<int>(l)), theory);
    }
  });
}

// ---- the half time plot

// x: the line's N, or its rate I for sporadic nucleation.
struct HalfTimePoint {
  double x = 0.0;
  Spread logTHalf;
};

double HalfTimeX(const sim::RunConditions& c) {
  return c.mode == store::SlotMode::Sporadic ? c.rate : static_cast<double>(c.nuclei);
}

// Lines of one mode, height and field, whose N (or I) varies.
struct HalfTimeSeries {
  int run = 0;  // its first line's, whose colour and marker it takes
  sim::RunConditions conditions;
  std::vector<HalfTimePoint> points;
};

// N and the rate are not compared, so lines that differ only in them fall into one series.
bool SameSeries(const sim::RunConditions& a, const sim::RunConditions& b) {
  return a.mode == b.mode && a.height == b.height && a.fieldScale == b.fieldScale;
}

// Lines without a positive half time in any repeat are skipped. Series appear in the order of
// their first line, and points in record order.
std::vector<HalfTimeSeries> HalfTimeSeriesOf(std::span<const RunRecord> records) {
  std::vector<HalfTimeSeries> series;
  for (const LineFigures& line : ByLine(records)) {
    const Spread logTHalf = SpreadOf(line, [](const SlotFigures& f) -> std::optional<double> {
      if (!f.tHalf || !(*f.tHalf > 0)) return std::nullopt;
      return std::log10(*f.tHalf);
    });
    if (logTHalf.count == 0) continue;
    auto own = std::find_if(series.begin(), series.end(),
                            [&](const HalfTimeSeries& s) { return SameSeries(s.conditions, line.conditions); });
    if (own == series.end()) own = series.insert(series.end(), HalfTimeSeries{line.run, line.conditions, {}});
    own->points.push_back({HalfTimeX(line.conditions), logTHalf});
  }
  return series;
}

// The least-squares slope of the means against log10 N (or I); none without two different.
std::optional<double> HalfTimeSlope(const HalfTimeSeries& s) {
  const bool varies = std::any_of(s.points.begin(), s.points.end(),
                                  [&](const HalfTimePoint& p) { return p.x != s.points.front().x; });
  if (!varies) return std::nullopt;
  double sx = 0.0;
  double sy = 0.0;
  double sxx = 0.0;
  double sxy = 0.0;
  for (const HalfTimePoint& p : s.points) {
    const double x = std::log10(p.x);
    sx += x;
    sy += p.logTHalf.mean;
    sxx += x * x;
    sxy += x * p.logTHalf.mean;
  }
  const double m = static_cast<double>(s.points.size());
  return (m * sxy - sx * sy) / (m * sxx - sx * sx);
}

double TheoryLogTHalf(const sim::RunConditions& conditions, double x) {
  sim::RunConditions at = conditions;
  if (conditions.mode == store::SlotMode::Sporadic) {
    at.rate = x;
  } else {
    at.nuclei = static_cast<int>(x);
  }
  return std::log10(TheoryOf(at).tHalf);
}

std::string SeriesText(const sim::RunConditions& c) {
  std::string text = c.mode == store::SlotMode::Cylindrite ? "cylindrite:N:" + std::to_string(c.height)
                     : c.mode == store::SlotMode::Sporadic  ? std::string("sporadic:I")
                                                            : std::string("spherulite:N");
  const int field = sim::FieldSizeOf(c.fieldScale);
  if (field != DefaultLabFieldSize) text += " field=" + std::to_string(field);
  return text;
}

// "log10 N", "log10 I" (the nucleation rate, for sporadic lines) or both.
std::string HalfTimeAxis(const std::vector<HalfTimeSeries>& series) {
  const auto sporadic = [](const HalfTimeSeries& s) { return s.conditions.mode == store::SlotMode::Sporadic; };
  const bool rates = std::any_of(series.begin(), series.end(), sporadic);
  const bool nuclei = !std::all_of(series.begin(), series.end(), sporadic);
  return rates && nuclei ? "log10 N, log10 I" : rates ? "log10 I" : "log10 N";
}

Drawn DrawHalfTime(Canvas& c, const LabPlotData& data, bool theory) {
  const std::vector<HalfTimeSeries> series = HalfTimeSeriesOf(data.records);
  PlotPlan plan{LabPlotTitle(LabPlotKind::HalfTime), {HalfTimeAxis(series), {}, {}}, {"log10 t½", {}, {}}, {}, {}};
  for (const HalfTimeSeries& s : series) {
    for (const HalfTimePoint& p : s.points) {
      plan.x.values.Add(std::log10(p.x));
      // The extent takes in both ends of each bar and the theory's value at each point, so bars
      // and the dashed line stay on the plot.
      plan.y.values.Add(p.logTHalf.mean - p.logTHalf.sd.value_or(0.0));
      plan.y.values.Add(p.logTHalf.mean + p.logTHalf.sd.value_or(0.0));
      plan.y.values.Add(TheoryLogTHalf(s.conditions, p.x));
    }
    const std::optional<double> slope = HalfTimeSlope(s);
    const char* one = s.conditions.mode == store::SlotMode::Sporadic ? ", one I: no slope" : ", one N: no slope";
    std::string text = SeriesText(s.conditions) + (slope ? ", slope " + Fixed2(*slope) : one);
    // The theory's slope is -1/n, e.g. -0.50 for n = 2.
    if (theory) text += ", theory " + Fixed2(-1.0 / TheoryAvramiN(s.conditions.mode));
    // run - 1 gives a series the colour and marker of its first line, as in the other plots.
    const SeriesStyle style = LabSeriesStyle(s.run - 1);
    plan.legend.push_back({text, style.colour, style.marker, std::nullopt});
  }
  if (theory) {
    plan.legend.push_back({"theory t½, dashed", TheoryGrey, {}, PenStyle::Dash});
    plan.note = "Dashed: the theory's log10 t½ of each series, of slope -1/n, in its colour.";
  }
  return Draw(c, plan, [&](const LabPlotFrame& f) {
    for (const HalfTimeSeries& s : series) {
      const SeriesStyle style = LabSeriesStyle(s.run - 1);
      if (theory) {
        // The theory's line passes through the series' first point and has slope -1/n.
        const double x0 = s.points.front().x;
        DrawTheoryLine(c, f, {std::log10(x0), TheoryLogTHalf(s.conditions, x0)},
                       -1.0 / TheoryAvramiN(s.conditions.mode), style.colour);
      }
      for (const HalfTimePoint& p : s.points) DrawMeanAndBar(c, f, std::log10(p.x), p.logTHalf, style);
    }
  });
}

// ---- the exponent plot

Drawn DrawExponent(Canvas& c, const LabPlotData& data, bool theory) {
  // The x axis has fixed labels, one tick per place, filled in below.
  PlotPlan plan{
      LabPlotTitle(LabPlotKind::Exponent), {"lab line", {}, std::vector<Tick>{}}, {"Avrami n", {}, {}}, {}, {}};
  const std::vector<LineFigures> lines = ByLine(data.records);
  // Enough places for every listed line and for any run beyond them that has records.
  int places = static_cast<int>(data.lines.size());
  for (const LineFigures& line : lines) places = std::max(places, line.run);
  for (int place = 1; place <= places; ++place) {
    const auto own = std::find_if(lines.begin(), lines.end(), [&](const LineFigures& l) { return l.run == place; });
    const bool listed = place <= static_cast<int>(data.lines.size());
    std::string text;  // a line that gave no record has none of its own
    if (own != lines.end()) {
      text = StackedLineText(own->conditions);
    } else if (listed) {
      text = StackedLineText(data.lines[static_cast<std::size_t>(place - 1)].conditions);
    }
    plan.x.labels->push_back({static_cast<double>(place), text});
  }
  // Half a place beyond each end, e.g. 0.5 to 3.5 for three places, so no mean sits on a border.
  plan.x.values = {0.5, places + 0.5};

  bool spherulites = false;
  bool cylindrites = false;
  bool sporadic = false;
  std::vector<Spread> means;
  // means[i] belongs to lines[i]; the drawing below relies on that order.
  for (const LineFigures& line : lines) {
    const Spread n = SpreadOf(line, FittedN);
    means.push_back(n);
    const SeriesStyle style = LabSeriesStyle(line.run - 1);
    // Its place first, which stands for it under the axis when its text does not fit.
    std::string text = std::to_string(line.run) + ". " + LineText(line.conditions) + ", ";
    // Example: "n = 2.05 ± 0.10", without the ± part when there is no sd.
    text += n.count == 0 ? "no fit" : "n = " + Fixed2(n.mean) + (n.sd ? " ± " + Fixed2(*n.sd) : std::string());
    plan.legend.push_back({text, style.colour, style.marker, std::nullopt});
    if (n.count > 0) {
      plan.y.values.Add(n.mean - n.sd.value_or(0.0));
      plan.y.values.Add(n.mean + n.sd.value_or(0.0));
    }
    // Sets one of the three flags; any mode other than cylindrite or sporadic counts as
    // spherulite.
    const store::SlotMode mode = line.conditions.mode;
    (mode == store::SlotMode::Cylindrite ? cylindrites : mode == store::SlotMode::Sporadic ? sporadic : spherulites) =
        true;
  }
  struct TheoryN {
    bool present;
    store::SlotMode mode;
    const char* text;
  };
  const TheoryN theoryNs[] = {{spherulites, store::SlotMode::Spherulite, "2 for spherulites"},
                              {cylindrites, store::SlotMode::Cylindrite, "1 for cylindrites"},
                              {sporadic, store::SlotMode::Sporadic, "3 for sporadic nucleation"}};
  std::vector<std::string> shown;
  for (const TheoryN& t : theoryNs) {
    if (!t.present) continue;
    // The theory values widen the y range even when theory is off, so the axis is the same either
    // way.
    plan.y.values.Add(TheoryAvramiN(t.mode));
    shown.push_back(t.text);
  }
  // Joined as "a", "a and b", or "a, b and c".
  std::string note = "Dashed: the theory's n,";
  for (std::size_t i = 0; i < shown.size(); ++i) {
    note += i == 0 ? " " : i + 1 == shown.size() ? " and " : ", ";
    note += shown[i];
  }
  if (theory && !shown.empty()) {
    plan.legend.push_back({"theory n, dashed", TheoryGrey, {}, PenStyle::Dash});  // its lines look alike
    plan.note = note + ".";
  }
  return Draw(c, plan, [&](const LabPlotFrame& f) {
    for (const TheoryN& t : theoryNs) {
      // Horizontal, all in grey, one for each mode present.
      if (theory && t.present) DrawTheoryLine(c, f, {0.0, TheoryAvramiN(t.mode)}, 0.0, TheoryGrey);
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // Each mean is drawn at its run's place on the x axis.
      if (means[i].count > 0) DrawMeanAndBar(c, f, lines[i].run, means[i], LabSeriesStyle(lines[i].run - 1));
    }
  });
}

// A kind outside the three gives an empty Drawn.
Drawn DrawKind(Canvas& c, LabPlotKind kind, const LabPlotData& data, bool theory) {
  switch (kind) {
    case LabPlotKind::Avrami: return DrawAvrami(c, data, theory);
    case LabPlotKind::HalfTime: return DrawHalfTime(c, data, theory);
    case LabPlotKind::Exponent: return DrawExponent(c, data, theory);
  }
  return {};
}

// ---- markers

// A convex shape of rows {dy, half width} about (x, y), filled as one polyline: along a
// row, along the edge to the next, back along that one, so that an SVG holds one path.
void FillRows(Canvas& c, int x, int y, std::span<const std::pair<int, int>> rows) {
  bool rightwards = true;
  int end = x;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto [dy, half] = rows[i];
    const int from = rightwards ? x - half : x + half;
    end = rightwards ? x + half : x - half;
    if (i == 0) {
      c.MoveTo(from, y + dy);
    } else {
      c.LineTo(from, y + dy);
    }
    c.LineTo(end, y + dy);
    rightwards = !rightwards;
  }
  if (!rows.empty()) c.LineTo(end + (rightwards ? -1 : 1), y + rows.back().first);  // its last pixel
}

// Nine rows, dy from -4 to 4. Pointing up, the half width is (dy + 4) / 2: 0 at the top, 2 in the
// middle, 4 at the bottom.
void FillTriangle(Canvas& c, int x, int y, bool pointingUp) {
  std::pair<int, int> rows[9];
  for (int i = 0; i < 9; ++i) {
    const int dy = i - 4;
    rows[i] = {dy, (pointingUp ? dy + 4 : 4 - dy) / 2};
  }
  FillRows(c, x, y, rows);
}

// Eleven rows whose half width 5 - |i - 5| peaks at 5 in the middle row.
void FillDiamond(Canvas& c, int x, int y) {
  std::pair<int, int> rows[11];
  for (int i = 0; i < 11; ++i) rows[i] = {i - 5, 5 - std::abs(i - 5)};
  FillRows(c, x, y, rows);
}

}  // namespace

// Copies steps 1 to SlotSteps[k] (index 0 is not taken), clamped to 0 to MaxStepLimit. A k that is
// not a slot number gives only the conditions. The fit range is set only with a positive n, as
// HasFit needs.
LabLineSeries LabLineSeriesOf(const store::SlotStore& store, int k, const sim::RunConditions& conditions) {
  LabLineSeries s;
  s.conditions = conditions;
  if (!store::IsSlotNumber(k)) return s;
  const int steps = std::clamp(store.SlotSteps[k], 0, store::MaxStepLimit);
  for (int i = 1; i <= steps; ++i) {
    s.time.push_back(store.SlotTime[k][i]);
    s.x.push_back(store.SlotX[k][i]);
  }
  s.n = store.SlotAvramiN[k];
  s.logK = store.SlotLogK[k];
  if (const auto range = runs::AvramiFitRange(store, k); range && s.n > 0) {
    s.fitFirst = range->first;
    s.fitLast = range->last;
  }
  return s;
}

SeriesStyle LabSeriesStyle(int series) {
  // Also works for negative i: -1 with 7 colours gives ((-1 % 7) + 7) % 7 = 6.
  const auto at = [](int i, int count) { return static_cast<std::size_t>(((i % count) + count) % count); };
  return {Palette[at(series, static_cast<int>(std::size(Palette)))],
          Markers[at(series, static_cast<int>(std::size(Markers)))]};
}

// Sets pen, brush and a solid pen itself, so callers need not.
void DrawMarker(Canvas& c, Marker marker, int x, int y, Rgb colour) {
  c.penColour = colour;
  c.brushColour = colour;
  c.penStyle = PenStyle::Solid;
  switch (marker) {
    case Marker::Circle: c.Ellipse(x - 4, y - 4, x + 5, y + 5); break;
    case Marker::Square: c.Rectangle(x - 3, y - 3, x + 4, y + 4); break;
    case Marker::Triangle: FillTriangle(c, x, y, true); break;
    case Marker::TriangleDown: FillTriangle(c, x, y, false); break;
    case Marker::Diamond: FillDiamond(c, x, y); break;
    case Marker::Cross:
      // Two diagonals, each drawn twice one pixel apart for thickness.
      for (const int off : {0, 1}) {
        c.MoveTo(x - 4 + off, y - 4);
        c.LineTo(x + 5 + off, y + 5);
        c.MoveTo(x - 4 + off, y + 4);
        c.LineTo(x + 5 + off, y - 5);
      }
      break;
    case Marker::Plus:
      // Three strokes each way, making a plus three pixels thick.
      for (const int off : {-1, 0, 1}) {
        c.MoveTo(x - 5, y + off);
        c.LineTo(x + 6, y + off);
        c.MoveTo(x + off, y - 5);
        c.LineTo(x + off, y + 6);
      }
      break;
    case Marker::Ring:
      // A filled disc, then a smaller one in the paper colour cut out of it.
      c.Ellipse(x - 5, y - 5, x + 6, y + 6);
      c.penColour = Paper;
      c.brushColour = Paper;
      c.Ellipse(x - 2, y - 2, x + 3, y + 3);
      break;
  }
}

// Only the frame is returned; the description is built and dropped.
LabPlotFrame DrawLabPlot(Canvas& c, LabPlotKind kind, const LabPlotData& data, bool theory) {
  return DrawKind(c, kind, data, theory).frame;
}

std::string_view LabPlotTitle(LabPlotKind kind) {
  switch (kind) {
    case LabPlotKind::Avrami: return "Avrami plot: the first repeat of each line";
    case LabPlotKind::HalfTime: return "Half time against N or I";
    case LabPlotKind::Exponent: return "Avrami exponent n of each line";
  }
  return {};
}

std::string LabPlotSvg(LabPlotKind kind, const LabPlotData& data, int width, int height, bool theory) {
  // Same drawing as on screen; the SVG also gets the title and the description for readers who do
  // not see it.
  toolkit::SvgCanvas svg(width, height);
  Drawn drawn = DrawKind(svg, kind, data, theory);
  svg.Describe(std::string(LabPlotTitle(kind)), std::move(drawn.description));
  return svg.Document();
}

}  // namespace polycryst::analysis
