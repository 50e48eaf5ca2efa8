/*
 * Checks that the Avrami and rate figures contain their plots exactly as the plots draw themselves
 * alone, only shifted into the figure's margin. It also checks that the figures add titles, axis
 * labels and a legend entry for each shown run, and that drawing is clipped to the plot frame. A
 * recording canvas captures every draw operation. The helpers then keep one type of operation,
 * shift it, and compare geometry and colours or look for a text. ThreeRuns builds the single slot
 * store that both tests draw from.
 */
#include "analysis/figures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "runs/avrami.hpp"
#include "support/recording_canvas.hpp"
#include "toolkit/format.hpp"

namespace polycryst::analysis {
namespace {

using testing::DrawOp;
using Type = DrawOp::Type;

// Keeps only operations of one type, moving both corners by dx and dy. This lets a plot recorded
// at its own origin be compared with the figure's copy, which sits at plotLeft and plotTop.
std::vector<DrawOp> Ops(const std::vector<DrawOp>& ops, Type type, int dx = 0, int dy = 0) {
  std::vector<DrawOp> out;
  for (DrawOp o : ops) {
    if (o.type != type) continue;
    o.x1 += dx;
    o.x2 += dx;
    o.y1 += dy;
    o.y2 += dy;
    out.push_back(o);
  }
  return out;
}

// Compares corners, pen and brush pair by pair; the four-iterator std::equal also fails when the
// lengths differ. Text, clip and pen style are not compared.
bool SameShapes(const std::vector<DrawOp>& a, const std::vector<DrawOp>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const DrawOp& p, const DrawOp& q) {
    return p.x1 == q.x1 && p.y1 == q.y1 && p.x2 == q.x2 && p.y2 == q.y2 && p.pen == q.pen && p.brush == q.brush;
  });
}

std::vector<std::string> Texts(const std::vector<DrawOp>& ops) {
  std::vector<std::string> out;
  for (const DrawOp& o : Ops(ops, Type::Text)) out.push_back(o.text);
  return out;
}

bool Has(const std::vector<std::string>& texts, const std::string& t) {
  return std::find(texts.begin(), texts.end(), t) != texts.end();
}

// A shown spherulite run in slot 2 with a rate maximum, a shown cylindrite run in slot 5
// and a hidden one in slot 7.
std::unique_ptr<store::SlotStore> ThreeRuns() {
  auto s = std::make_unique<store::SlotStore>();
  s->FitUpperLimit = 0.99;
  // Fills slot k with 60 steps at t = 1 .. 60. Mode 1 grows as 1 - exp(-1e-3 k t^2) with its peak
  // at step 20, while other modes use t to the first power and no peak. The nuclei count is 10 k,
  // so slots 2, 5 and 7 hold 20, 50 and 70.
  const auto put = [&](int k, int mode, int height, int shown) {
    s->SlotNuclei[k] = 10 * k;
    s->SlotMode[k] = static_cast<store::SlotMode>(mode);
    s->SlotHeight[k] = height;
    s->SlotShown[k] = shown;
    s->SlotSteps[k] = 60;
    s->SlotPeakStep[k] = mode == 1 ? 20 : 0;
    for (int i = 1; i <= 60; ++i) {
      s->SlotTime[k][i] = i;
      s->SlotX[k][i] = 1 - std::exp(-1e-3 * k * std::pow(i, mode == 1 ? 2.0 : 1.0));
      s->SlotRateSmooth[k][i] = 0.005;
    }
  };
  put(2, 1, 0, 1);
  put(5, 2, 25, 1);
  put(7, 1, 0, 0);
  for (int k : {2, 5, 7}) runs::FitAvramiSlot(*s, k);  // as the runs' records hold it
  return s;
}

// The figure is the plot as its own code draws it, moved into the margin, with the
// page's labels and a legend line for each shown run.
TEST(Figures, ThePlotInItsMarginWithLabelsAndLegend) {
  auto s = ThreeRuns();
  testing::RecordingCanvas alone(AvramiFigurePlot.width, AvramiFigurePlot.height);
  DrawAvramiPlot(alone, AvramiFigurePlot, *s, {.fittedLines = true});
  testing::RecordingCanvas avrami(AvramiFigure.width, AvramiFigure.height);
  DrawAvramiFigure(avrami, *s);
  // Every circle and line of the figure must be the plot's own, offset by the figure's plot
  // origin.
  EXPECT_TRUE(SameShapes(Ops(avrami.ops, Type::Ellipse),
                         Ops(alone.ops, Type::Ellipse, AvramiFigure.plotLeft, AvramiFigure.plotTop)));
  EXPECT_TRUE(SameShapes(Ops(avrami.ops, Type::Line),
                         Ops(alone.ops, Type::Line, AvramiFigure.plotLeft, AvramiFigure.plotTop)));
  const auto texts = Texts(avrami.ops);
  for (const char* label : {"AVRAMI PLOT", "Log ( t )", "Log ( -Ln [ 1 - X ] )", "-7", "4", "X=0.99999", "X=0.001"}) {
    EXPECT_TRUE(Has(texts, label)) << label;
  }
  // Slot 2 holds 10 * 2 nuclei and slot 5 a height of 25, so both appear in the legend.
  EXPECT_TRUE(Has(texts, "N = 20"));
  EXPECT_TRUE(Has(texts, "h = 25"));
  EXPECT_TRUE(Has(texts, "n = " + toolkit::FormatPicture("0.0000", s->SlotAvramiN[5])));
  EXPECT_TRUE(Has(texts, "log K = " + toolkit::FormatPicture("0.0000", s->SlotLogK[2])));
  EXPECT_FALSE(Has(texts, "N = 70"));  // hidden
  // Only slot 5 is a shown cylindrite, so its legend tag appears once.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Cylind."), 1);

  testing::RecordingCanvas aloneRate(RateFigurePlot.width, RateFigurePlot.height);
  DrawRatePlot(aloneRate, RateFigurePlot, *s);
  testing::RecordingCanvas rate(RateFigure.width, RateFigure.height);
  DrawRateFigure(rate, *s);
  EXPECT_TRUE(
      SameShapes(Ops(rate.ops, Type::Line), Ops(aloneRate.ops, Type::Line, RateFigure.plotLeft, RateFigure.plotTop)));
  const auto rateTexts = Texts(rate.ops);
  // Slot 5's nuclei, 10 * 5, also appear in the rate figure's legend.
  for (const char* label : {"X vs. t (left), dX/dt vs. t (right)", "Time, t", "200", "0.0016", "1.000", "N = 50"}) {
    EXPECT_TRUE(Has(rateTexts, label)) << label;
  }
}

// Each plot is drawn under a clip of its frame, as the page's surface of the plot's size
// clips it, and so is the Avrami plot's vertical title; the labels around them are not.
TEST(Figures, EachPlotIsClippedToItsFrame) {
  auto s = ThreeRuns();
  struct Case {
    const FigureLayout& figure;
    int width, height;
    std::function<void(toolkit::Canvas&)> draw;
    const char* label;
  };
  // Each case pairs a figure with its plot's own size, which gives the frame, and with a label
  // that must stay outside any clip.
  const Case cases[] = {
      {AvramiFigure, AvramiFigurePlot.width, AvramiFigurePlot.height,
       [&](toolkit::Canvas& c) { DrawAvramiFigure(c, *s); }, "AVRAMI PLOT"},
      {RateFigure, RateFigurePlot.width, RateFigurePlot.height, [&](toolkit::Canvas& c) { DrawRateFigure(c, *s); },
       "Time, t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testing::RecordingCanvas canvas(c.figure.width, c.figure.height);
    c.draw(canvas);
    const toolkit::PixelArea frame{c.figure.plotLeft, c.figure.plotTop, c.figure.plotLeft + c.width,
                                   c.figure.plotTop + c.height};
    int clipped = 0;
    for (const DrawOp& op : canvas.ops) {
      if (op.type == Type::Line || op.type == Type::Ellipse) {
        EXPECT_EQ(op.clip, frame);
      }
      // The title label and every legend entry must be drawn with no clip.
      if (op.text == c.label || op.text.starts_with("N = ")) {
        EXPECT_FALSE(op.clip) << op.text;
      }
      // The vertical title has its own clip: 27 wide and 191 high, starting 75 left of and 130
      // below the plot's top-left corner.
      if (op.text == "Log ( -Ln [ 1 - X ] )") {
        EXPECT_EQ(op.clip, (toolkit::PixelArea{c.figure.plotLeft - 75, c.figure.plotTop + 130,
                                               c.figure.plotLeft - 75 + 27, c.figure.plotTop + 130 + 191}));
      }
      // More than ten frame-clipped operations shows that the plot was actually drawn under the
      // clip, so the checks above cannot pass on an empty plot.
      clipped += op.clip == frame;
    }
    EXPECT_GT(clipped, 10);
    // After drawing, the canvas is left with no clip, as the figure found it.
    EXPECT_FALSE(canvas.Clip());
  }
}

}  // namespace
}  // namespace polycryst::analysis
