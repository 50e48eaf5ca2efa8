/*
 * Checks what the Avrami and rate plots draw by recording every canvas call and filtering the
 * calls by kind. Each test fills a slot store, by hand or through StoreWithSlot, which also runs
 * the Avrami fit. It then draws into a recording canvas and counts or places the rectangles,
 * lines, ellipses and texts. The Avrami plot's pixels follow its axes: 50 px per decade of t,
 * starting at t = 0.1, and the value n·log t + log K running from -7 at the bottom to 2 at the top
 * at 50 px per unit.
 */
#include "analysis/plots.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "runs/avrami.hpp"
#include "support/recording_canvas.hpp"

namespace polycryst::analysis {
namespace {

using testing::DrawOp;
using Type = DrawOp::Type;

// Keeps the ops of one type in drawing order, so indices into the result follow the order in which
// the plot drew them.
std::vector<DrawOp> Ops(const std::vector<DrawOp>& ops, Type type) {
  std::vector<DrawOp> out;
  std::copy_if(ops.begin(), ops.end(), std::back_inserter(out), [&](const DrawOp& o) { return o.type == type; });
  return out;
}

// A shown spherulite slot with its X at each step given.
std::unique_ptr<store::SlotStore> StoreWithSlot(int k, std::vector<double> xs, int mode = 1, int peak = 0) {
  auto s = std::make_unique<store::SlotStore>();
  s->FitUpperLimit = 0.99;
  s->SlotNuclei[k] = 25;
  s->SlotMode[k] = static_cast<store::SlotMode>(mode);
  s->SlotShown[k] = 1;
  s->SlotSteps[k] = static_cast<int>(xs.size());
  s->SlotPeakStep[k] = peak;
  // Steps are filled from index 1 and index 0 is left untouched; each step's time equals its step
  // number, and every step gets a small constant smoothed rate.
  for (std::size_t i = 0; i < xs.size(); ++i) {
    s->SlotTime[k][i + 1] = static_cast<double>(i + 1);
    s->SlotX[k][i + 1] = xs[i];
    s->SlotRateSmooth[k][i + 1] = 0.001;
  }
  runs::FitAvramiSlot(*s, k);  // as the run's record holds it
  return s;
}

TEST(AvramiPlot, BandTicksAndDottedLine) {
  // A lower fit limit moves the grey band's bottom edge down the plot, from y 66 at 0.99 to y 81
  // at 0.9.
  for (auto [limit, bandBottom] : {std::pair{0.99, 66}, std::pair{0.9, 81}}) {
    auto s = std::make_unique<store::SlotStore>();
    s->FitUpperLimit = limit;
    testing::RecordingCanvas c(250, 450);
    DrawAvramiPlot(c, {250, 450}, *s);
    const auto rects = Ops(c.ops, Type::Rectangle);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].y2, 449);  // the frame stops one row short of H
    EXPECT_EQ(rects[1].y2, bandBottom);
    EXPECT_EQ(rects[1].brush, BandGrey);

    const auto lines = Ops(c.ops, Type::Line);
    ASSERT_EQ(lines.size(), 4u + 8u + 15u + 1u);
    std::vector<int> ticks;
    for (std::size_t i = 12; i < 27; ++i) {
      EXPECT_EQ(lines[i].x1, 250);
      EXPECT_EQ(lines[i].x2, 240);
      ticks.push_back(lines[i].y1);
    }
    for (int y : {164, 148, 81, 76, 66, 58, 51, 46}) EXPECT_NE(std::find(ticks.begin(), ticks.end(), y), ticks.end()) << y;
    EXPECT_EQ(lines.back().y1, 115);
    EXPECT_EQ(lines.back().penStyle, toolkit::PenStyle::Dot);
  }
}

TEST(AvramiPlot, DotsOnlyInsideTheOpenIntervalAndTheNumberAboveTheLast) {
  // Of the five X values only 0.01, 0.2 and 0.6 lie strictly between 0 and 1, so three dots are
  // drawn. The slot number is written 2 px right of the last dot and 13 px above it.
  auto s = StoreWithSlot(3, {0.0, 0.01, 0.2, 0.6, 1.0});
  testing::RecordingCanvas c(250, 450);
  DrawAvramiSlot(c, {250, 450}, *s, 3);
  const auto dots = Ops(c.ops, Type::Ellipse);
  ASSERT_EQ(dots.size(), 3u);
  const auto texts = Ops(c.ops, Type::Text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "3");
  EXPECT_EQ(texts[0].x1, dots.back().x1 + 2);
  EXPECT_EQ(texts[0].y1, dots.back().y1 + 2 - 15);
}

TEST(AvramiPlot, PeakCircleOnlyForSpheruliteWithAPeak) {
  struct Case {
    int mode, peak, shown;
    std::size_t ellipses;
  };
  // The peak circle adds a fourth ellipse only in mode 1 with a nonzero peak step. Mode 2 keeps
  // the three dots, and a hidden slot draws nothing at all.
  for (const Case c : {Case{1, 2, 1, 4}, Case{1, 0, 1, 3}, Case{2, 2, 1, 3}, Case{1, 2, 0, 0}}) {
    auto s = StoreWithSlot(1, {0.1, 0.3, 0.5}, c.mode, c.peak);
    s->SlotShown[1] = c.shown;
    testing::RecordingCanvas canvas(250, 450);
    DrawAvramiSlot(canvas, {250, 450}, *s, 1);
    EXPECT_EQ(Ops(canvas.ops, Type::Ellipse).size(), c.ellipses);
  }
}

// A report's fitted line runs along the fit from the first to the last step it takes;
// the window's plot, drawn without extras, has no such line, nor has a hidden slot.
TEST(AvramiPlot, FittedLineSpansTheFitRange) {
  auto s = StoreWithSlot(2, {0.0005, 0.01, 0.2, 0.6, 0.995, 1.0});  // the fit takes steps 1 to 4
  testing::RecordingCanvas window(250, 450);
  testing::RecordingCanvas report(250, 450);
  DrawAvramiPlot(window, {250, 450}, *s);
  DrawAvramiPlot(report, {250, 450}, *s, {.fittedLines = true});
  const auto windowLines = Ops(window.ops, Type::Line);
  const auto reportLines = Ops(report.ops, Type::Line);
  ASSERT_EQ(reportLines.size(), windowLines.size() + 1);
  const DrawOp& fit = reportLines.back();
  const double n = s->SlotAvramiN[2];
  const double logK = s->SlotLogK[2];
  const auto py = [&](double t) { return static_cast<int>(450 - (n * std::log10(t) + logK + 7) * 450 / 9); };
  EXPECT_EQ(fit.x1, 50);  // t = 1
  EXPECT_EQ(fit.y1, py(1));
  // The line ends at t = 4, the last step the fit takes: x = (0.602 + 1)·50, truncated to 80.
  EXPECT_EQ(fit.x2, static_cast<int>((std::log10(4.0) + 1) * 50));
  EXPECT_EQ(fit.y2, py(4));
  EXPECT_EQ(fit.pen, SpheruliteBlue);

  // Hiding the slot must drop the fitted line even with the option on.
  s->SlotShown[2] = 0;
  testing::RecordingCanvas hidden(250, 450);
  DrawAvramiPlot(hidden, {250, 450}, *s, {.fittedLines = true});
  EXPECT_EQ(Ops(hidden.ops, Type::Line).size(), windowLines.size());
}

TEST(RatePlot, RejectedPeakGivesCornerDotsAndAZeroLine) {
  auto s = StoreWithSlot(1, {0.1, 0.3, 0.5, 0.7}, 1, 0);
  testing::RecordingCanvas c(350, 200);
  // With a peak step of 0, the plot falls back to two dots, the first boxed 2 px around the corner
  // (0, 200). It also draws a zero line along the bottom at y 200 and ends with a vertical
  // dash-dot line.
  DrawRateSlot(c, {350, 200, 200.0, 0.0016, 1.0}, *s, 1);
  const auto dots = Ops(c.ops, Type::Ellipse);
  ASSERT_EQ(dots.size(), 2u);
  EXPECT_EQ(dots[0].x1, -2);
  EXPECT_EQ(dots[0].y1, 198);
  const auto lines = Ops(c.ops, Type::Line);
  const DrawOp& last = lines.back();
  EXPECT_EQ(last.penStyle, toolkit::PenStyle::DashDot);
  EXPECT_EQ(last.x1, last.x2);
  EXPECT_EQ(lines[lines.size() - 2].y1, 200);
}

TEST(RatePlot, SkipsPointsRightOfThePlotAndRatesAtTheBottom) {
  // A span of 25 steps across 350 px gives 14 px per step, so of the sixty steps only those up to
  // 25 fit inside.
  auto s = StoreWithSlot(1, std::vector<double>(60, 0.5), 2);
  for (int i = 10; i <= 20; ++i) s->SlotRateSmooth[1][i] = 0.0;  // at the bottom edge: skipped
  testing::RecordingCanvas c(350, 200);
  DrawRateSlot(c, {350, 200, 25.0, 0.0016, 1.0}, *s, 1);
  // x(i) = 14 i: steps 2..25 lie inside for the X curve; 26..59 are skipped.
  int xLines = 0;
  int rateLines = 0;
  for (const DrawOp& o : Ops(c.ops, Type::Line)) {
    if (o.pen == CylindriteRed) ++xLines;
    if (o.pen == CylindriteRateOrange) {
      ++rateLines;
      EXPECT_LT(o.y2, 199);
      // Steps 10 to 20 are skipped, so the segment that reaches step 21 at x 294 must start at
      // step 9 at x 126 instead of breaking.
      if (o.x2 == 14 * 21) {
        EXPECT_EQ(o.x1, 14 * 9);  // joined from the last drawn point
      }
    }
  }
  // Steps 2 to 25 give 24 X segments. The 11 zero rates at steps 10 to 20 remove 11 rate segments,
  // which leaves 13.
  EXPECT_EQ(xLines, 24);
  EXPECT_EQ(rateLines, 24 - 11);
}

}  // namespace
}  // namespace polycryst::analysis
