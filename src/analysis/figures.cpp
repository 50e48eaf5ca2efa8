#include "analysis/figures.hpp"

#include "analysis/summary.hpp"

#include <cmath>
#include <string>
#include <string_view>

#include "toolkit/format.hpp"
#include "toolkit/region_canvas.hpp"
#include "toolkit/svg_canvas.hpp"

namespace polycryst::analysis {

namespace {

using toolkit::Canvas;
using toolkit::Font;

// The page's label fonts: Arial of 18, 17 and 15 pixels.
Font Arial(int height) { return {"Arial", height, false, std::nullopt, 0}; }

enum class Align { Left, Centre, Right };

// A label whose anchor (left end, centre or right end) stands at x, its line centred on y.
void Label(Canvas& c, const Font& font, int x, int y, std::string_view text, Align align = Align::Left) {
  c.font = font;
  c.brushColour = toolkit::WindowColour;
  const int width = toolkit::EstimatedTextWidth(font, text);
  const int left = align == Align::Left ? x : align == Align::Centre ? x - width / 2 : x - width;
  c.TextOut(left, y - toolkit::EstimatedLineHeight(font) / 2, text);
}

// A surface of the window's page inside the figure, cut at its edges as the page's own
// surface of that size is: a rate curve above the plot's top or a peak mark past its
// right edge stays inside the frame, off the title and the labels.
toolkit::RegionCanvas PlotSurface(Canvas& c, int left, int top, int width, int height) {
  toolkit::RegionCanvas surface(c, left, top, width, height);
  surface.ClipTo(toolkit::PixelArea{0, 0, width, height});
  return surface;
}

void Background(Canvas& c, const FigureLayout& f) {
  c.penColour = toolkit::WindowColour;
  c.brushColour = toolkit::WindowColour;
  c.penStyle = toolkit::PenStyle::Solid;
  c.Rectangle(0, 0, f.width, f.height);
}

std::string Fixed4(double v) { return toolkit::FormatPicture("0.0000", v); }

// One line per shown run, from top downwards, starting at the left margin.
void DrawLegend(Canvas& c, const store::SlotStore& store, int left, int top) {
  int row = 0;
  for (int k = 1; k <= store::SlotCount; ++k) {
    if (!store::HoldsRun(store, k) || store.SlotShown[k] != 1) continue;
    const int y = top + row++ * LegendLine;
    const bool spherulite = store.SlotMode[k] != store::SlotMode::Cylindrite;  // discs
    const toolkit::Rgb colour = spherulite ? SpheruliteBlue : CylindriteRed;
    c.penColour = colour;
    c.brushColour = colour;
    c.penStyle = toolkit::PenStyle::Solid;
    c.Rectangle(left, y - 5, left + 10, y + 5);
    Label(c, Arial(15), left + 16, y, std::to_string(k));
    Label(c, Arial(15), left + 34, y, ModeText(store.SlotMode[k]));
    Label(c, Arial(15), left + 94, y, "N = " + std::to_string(store.SlotNuclei[k]));
    if (!spherulite) Label(c, Arial(15), left + 174, y, "h = " + std::to_string(store.SlotHeight[k]));
    if (store.SlotAvramiN[k] > 0) {
      Label(c, Arial(15), left + 244, y, "n = " + Fixed4(store.SlotAvramiN[k]));
      Label(c, Arial(15), left + 334, y, "log K = " + Fixed4(store.SlotLogK[k]));
    } else {
      Label(c, Arial(15), left + 244, y, "no fit");
    }
  }
}

}  // namespace

void DrawAvramiFigure(Canvas& c, const store::SlotStore& store) {
  const FigureLayout& f = AvramiFigure;
  const AvramiPlot& p = AvramiFigurePlot;
  Background(c, f);

  toolkit::RegionCanvas plot = PlotSurface(c, f.plotLeft, f.plotTop, p.width, p.height);
  plot.font = Arial(18);
  DrawAvramiPlot(plot, p, store, AvramiExtras{.fittedLines = true});

  const int right = f.plotLeft + p.width;
  const int bottom = f.plotTop + p.height;
  Label(c, Arial(18), f.plotLeft + p.width / 2, f.plotTop - 25, "AVRAMI PLOT", Align::Centre);
  // log10(-ln(1 - X)) from 2 at the top edge down to -7 at the bottom, on the grid lines.
  for (int j = 0; j <= 9; ++j) {
    Label(c, Arial(18), f.plotLeft - 5, f.plotTop + (p.height / 9) * j, std::to_string(2 - j), Align::Right);
  }
  // log10 t from -1 at the left edge to 4 at the right.
  for (int i = 0; i <= 5; ++i) {
    Label(c, Arial(18), f.plotLeft + (p.width / 5) * i, bottom + 12, std::to_string(i - 1), Align::Centre);
  }
  Label(c, Arial(18), f.plotLeft + p.width / 2, bottom + 36, "Log ( t )", Align::Centre);
  // The title surface of the window's page, left of the numbers.
  toolkit::RegionCanvas title = PlotSurface(c, f.plotLeft - 75, f.plotTop + 130, 27, 191);
  DrawAvramiTitle(title, title.Height());

  const auto py = [&](double x) {
    return f.plotTop + static_cast<int>(p.height - (std::log10(-std::log(1 - x)) + 7) * p.height / 9);
  };
  struct Mark {
    double x;
    std::string_view text;
  };
  for (const Mark m : {Mark{0.99999, "X=0.99999"}, Mark{0.99, "X=0.99"}, Mark{0.90, "X=0.90"},
                       Mark{1 - PeakAmorphousFraction, "( X = 0.3935 )"}, Mark{0.10, "X=0.10"}, Mark{0.05, "X=0.05"},
                       Mark{0.01, "X=0.01"}, Mark{0.001, "X=0.001"}}) {
    Label(c, Arial(15), right + 6, py(m.x), m.text);
  }

  DrawLegend(c, store, 15, bottom + LegendGap);
}

void DrawRateFigure(Canvas& c, const store::SlotStore& store) {
  const FigureLayout& f = RateFigure;
  const RatePlot& p = RateFigurePlot;
  Background(c, f);

  toolkit::RegionCanvas plot = PlotSurface(c, f.plotLeft, f.plotTop, p.width, p.height);
  plot.font = Arial(18);
  DrawRatePlot(plot, p, store);

  const int right = f.plotLeft + p.width;
  const int bottom = f.plotTop + p.height;
  Label(c, Arial(18), f.plotLeft + p.width / 2, f.plotTop - 25, "X vs. t (left), dX/dt vs. t (right)", Align::Centre);
  Label(c, Arial(17), f.plotLeft - 5, f.plotTop, toolkit::FormatPicture("0.000", p.xSpan), Align::Right);
  Label(c, Arial(18), f.plotLeft - 8, f.plotTop + p.height / 2, "X", Align::Right);
  Label(c, Arial(17), f.plotLeft - 5, bottom, "0", Align::Right);
  Label(c, Arial(17), right + 6, f.plotTop, toolkit::FormatPicture("0.0000", p.rateSpan));
  Label(c, Arial(18), right + 6, f.plotTop + p.height / 2 - 20, "dX/dt");
  Label(c, Arial(17), right + 6, f.plotTop + static_cast<int>(p.height * PeakAmorphousFractionRatePlot), "( X = 0.3935 )");
  Label(c, Arial(17), right + 6, bottom, "0");
  Label(c, Arial(17), f.plotLeft, bottom + 12, "0", Align::Centre);
  Label(c, Arial(17), right, bottom + 12, toolkit::FormatPicture("0", p.timeSpan), Align::Centre);
  Label(c, Arial(18), f.plotLeft + p.width / 2, bottom + 14, "Time, t", Align::Centre);

  DrawLegend(c, store, 15, bottom + LegendGap);
}

std::string AvramiFigureSvg(const store::SlotStore& store) {
  toolkit::SvgCanvas canvas(AvramiFigure.width, AvramiFigure.height);
  DrawAvramiFigure(canvas, store);
  return canvas.Document();
}

std::string RateFigureSvg(const store::SlotStore& store) {
  toolkit::SvgCanvas canvas(RateFigure.width, RateFigure.height);
  DrawRateFigure(canvas, store);
  return canvas.Document();
}

}  // namespace polycryst::analysis
