#include "analysis/lab_plots.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "analysis/theory.hpp"
#include "runs/avrami.hpp"
#include "support/recording_canvas.hpp"
#include "toolkit/font.hpp"
#include "toolkit/picture.hpp"
#include "toolkit/picture_canvas.hpp"

namespace polycryst::analysis {
namespace {

using store::SlotMode;
using testing::DrawOp;
using toolkit::PenStyle;
using toolkit::PixelArea;
using Type = DrawOp::Type;

constexpr LabPlotKind AllKinds[] = {LabPlotKind::Avrami, LabPlotKind::HalfTime, LabPlotKind::Exponent};

sim::RunConditions Conditions(SlotMode mode, int nuclei, int height = 0, int fieldScale = 2) {
  return {mode, nuclei, height, fieldScale, sim::Plate::Off};
}

// X at which log10(-ln(1 - X)) is y.
double XAt(double y) { return 1 - std::exp(-std::pow(10.0, y)); }

RunRecord Record(int run, int repeat, const sim::RunConditions& conditions, std::optional<double> n,
                 std::optional<double> tHalf) {
  SlotFigures f;
  f.n = n;
  f.tHalf = tHalf;
  return {run, repeat, std::nullopt, conditions, f};
}

// Line 1: spherulite:25 at log10 t = 0, 1, 2 and log10(-ln(1 - X)) = -2, -0.5, 1, fitted
// over its first two steps; line 2: cylindrite:100:10 at three other points. Each has
// two repeats; t½ of line 1 at 10^1.2 and 10^1.4.
LabPlotData TwoLines() {
  LabPlotData d;
  LabLineSeries sph;
  sph.conditions = Conditions(SlotMode::Spherulite, 25);
  sph.time = {1, 10, 100};
  sph.x = {XAt(-2), XAt(-0.5), XAt(1)};
  sph.n = 1.5;
  sph.logK = -2;
  sph.fitFirst = 1;
  sph.fitLast = 2;
  LabLineSeries cyl;
  cyl.conditions = Conditions(SlotMode::Cylindrite, 100, 10);
  cyl.time = {2, 20, 200};
  cyl.x = {XAt(-1.5), XAt(-0.6), XAt(0.3)};
  cyl.n = 0.9;
  cyl.logK = -1.8;
  cyl.fitFirst = 1;
  cyl.fitLast = 3;
  d.lines = {sph, cyl};
  d.records = {Record(1, 1, sph.conditions, 1.9, std::pow(10.0, 1.2)),
               Record(1, 2, sph.conditions, 2.1, std::pow(10.0, 1.4)), Record(2, 1, cyl.conditions, 0.95, 300.0),
               Record(2, 2, cyl.conditions, 1.05, 320.0)};
  return d;
}

int Px(const LabPlotFrame& f, double x) {
  return f.area.x1 + static_cast<int>(std::lround((x - f.xMin) * (f.area.x2 - 1 - f.area.x1) / (f.xMax - f.xMin)));
}
int Py(const LabPlotFrame& f, double y) {
  return f.area.y2 - 1 - static_cast<int>(std::lround((y - f.yMin) * (f.area.y2 - 1 - f.area.y1) / (f.yMax - f.yMin)));
}

struct Drawing {
  std::unique_ptr<testing::RecordingCanvas> canvas;
  LabPlotFrame frame;
};

Drawing Draw(LabPlotKind kind, const LabPlotData& data, bool theory, int width = LabPlotWidth) {
  Drawing d{std::make_unique<testing::RecordingCanvas>(width, LabPlotHeight), {}};
  d.frame = DrawLabPlot(*d.canvas, kind, data, theory);
  return d;
}

// What was drawn of the data: under a clip.
std::vector<DrawOp> DataOps(const Drawing& d, Type type, toolkit::Rgb colour) {
  std::vector<DrawOp> out;
  for (const DrawOp& op : d.canvas->ops) {
    if (op.type == type && op.clip && op.pen == colour) out.push_back(op);
  }
  return out;
}

// The points of series 0, whose marker is a circle, by their centres.
std::set<std::pair<int, int>> CircleCentres(const Drawing& d) {
  std::set<std::pair<int, int>> centres;
  for (const DrawOp& op : DataOps(d, Type::Ellipse, LabSeriesStyle(0).colour)) {
    centres.insert({(op.x1 + op.x2 - 1) / 2, (op.y1 + op.y2 - 1) / 2});
  }
  return centres;
}

std::vector<std::string> Texts(const Drawing& d) {
  std::vector<std::string> out;
  for (const DrawOp& op : d.canvas->ops) {
    if (op.type == Type::Text) out.push_back(op.text);
  }
  return out;
}

bool HasText(const Drawing& d, const std::string& text) {
  const auto texts = Texts(d);
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(LabPlots, PointsLandWhereTheMappingPutsThem) {
  const LabPlotData data = TwoLines();
  const double sd = std::sqrt(0.02);  // of 1.2 and 1.4; of n 1.9 and 2.1 likewise
  struct Case {
    LabPlotKind kind;
    std::vector<std::pair<double, double>> points;  // of line 1
    std::vector<double> barEnds;
  };
  const Case cases[] = {
      {LabPlotKind::Avrami, {{0, -2}, {1, -0.5}, {2, 1}}, {}},
      {LabPlotKind::HalfTime, {{std::log10(25), 1.3}}, {1.3 - sd, 1.3 + sd}},
      {LabPlotKind::Exponent, {{1, 2.0}}, {2.0 - sd, 2.0 + sd}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(LabPlotTitle(c.kind)));
    const Drawing d = Draw(c.kind, data, true);
    const LabPlotFrame& f = d.frame;
    std::set<std::pair<int, int>> expected;
    for (const auto& [x, y] : c.points) {
      EXPECT_TRUE(x > f.xMin && x < f.xMax && y > f.yMin && y < f.yMax) << x << ", " << y;
      expected.insert({Px(f, x), Py(f, y)});
    }
    EXPECT_EQ(CircleCentres(d), expected);
    // Round limits: whole tenths.
    for (const double limit : {f.xMin, f.xMax, f.yMin, f.yMax}) EXPECT_NEAR(limit * 10, std::round(limit * 10), 1e-9);
    if (c.barEnds.empty()) continue;
    // The bar: a vertical line through the point from one end to the other, capped at both.
    std::set<int> capRows;
    for (const DrawOp& op : DataOps(d, Type::Line, LabSeriesStyle(0).colour)) {
      if (op.y1 == op.y2 && op.penStyle == PenStyle::Solid) capRows.insert(op.y1);
    }
    EXPECT_EQ(capRows, (std::set<int>{Py(f, c.barEnds[0]), Py(f, c.barEnds[1])}));
  }
}

TEST(LabPlots, FittedLineSpansExactlyTheFitRange) {
  const Drawing d = Draw(LabPlotKind::Avrami, TwoLines(), false);
  const auto lines = DataOps(d, Type::Line, LabSeriesStyle(0).colour);
  ASSERT_FALSE(lines.empty());
  int left = d.canvas->Width();
  int right = 0;
  for (const DrawOp& op : lines) {
    EXPECT_EQ(op.penStyle, PenStyle::Solid);
    left = std::min({left, op.x1, op.x2});
    right = std::max({right, op.x1, op.x2});
  }
  // Steps 1 and 2 of the fit: log10 t = 0 and 1, on y = 1.5 log10 t - 2.
  EXPECT_EQ(left, Px(d.frame, 0));
  EXPECT_EQ(right, Px(d.frame, 1));
  EXPECT_EQ(lines.front().y1, Py(d.frame, -2));
  EXPECT_EQ(lines.front().y2, Py(d.frame, -0.5));
}

bool MentionsTheory(const Drawing& d) {
  const auto texts = Texts(d);
  return std::any_of(texts.begin(), texts.end(), [](const std::string& t) { return t.find("theory") != t.npos; });
}

std::vector<DrawOp> Dashed(const Drawing& d) {
  std::vector<DrawOp> out;
  for (const DrawOp& op : d.canvas->ops) {
    if (op.type == Type::Line && op.penStyle == PenStyle::Dash) out.push_back(op);
  }
  return out;
}

TEST(LabPlots, TheoryOffDrawsNoTheoryLineValueOrLegendEntry) {
  const LabPlotData data = TwoLines();
  for (const LabPlotKind kind : AllKinds) {
    SCOPED_TRACE(std::string(LabPlotTitle(kind)));
    const Drawing on = Draw(kind, data, true);
    const Drawing off = Draw(kind, data, false);
    EXPECT_FALSE(Dashed(on).empty());
    EXPECT_TRUE(MentionsTheory(on));
    EXPECT_TRUE(Dashed(off).empty());
    EXPECT_FALSE(MentionsTheory(off));
  }
  // What they show: the Avrami plot's line of log10 K + n log10 t, the half time plot's
  // slope -1/n, the exponent plot's n = 2 and n = 1.
  const Drawing avrami = Draw(LabPlotKind::Avrami, data, true);
  const AvramiTheory spherulite = TheoryOf(data.lines[0].conditions);
  int onTheLine = 0;
  for (const DrawOp& op : Dashed(avrami)) {
    if (op.pen != LabSeriesStyle(0).colour || !op.clip) continue;
    const auto near = [&](int px, int py) {
      const LabPlotFrame& f = avrami.frame;
      const double logT = f.xMin + (px - f.area.x1) * (f.xMax - f.xMin) / (f.area.x2 - 1 - f.area.x1);
      return std::abs(py - Py(f, spherulite.logK + spherulite.n * logT)) <= 2;
    };
    EXPECT_TRUE(near(op.x1, op.y1) && near(op.x2, op.y2)) << op.x1 << "," << op.y1 << " " << op.x2 << "," << op.y2;
    ++onTheLine;
  }
  EXPECT_GT(onTheLine, 0);
  EXPECT_TRUE(HasText(Draw(LabPlotKind::HalfTime, data, true), "cylindrite:N:10, one N: no slope, theory -1.00"));
  const Drawing exponent = Draw(LabPlotKind::Exponent, data, true);
  std::set<int> rows;
  for (const DrawOp& op : Dashed(exponent)) {
    if (op.clip) rows.insert(op.y1);
  }
  const int two = Py(exponent.frame, 2.0);
  const int one = Py(exponent.frame, 1.0);
  EXPECT_EQ(rows, (std::set<int>{two, two + 1, one, one + 1}));  // two pixels wide
}

// Half times of spherulites of N = 10, 100 and 1000 whose log10 t½ average 2, 1.3 and
// 0.9 (a repeat that never reached X = 0.5 left out): the slope through (1, 2), (2, 1.3),
// (3, 0.9) is -1.1 / 2 = -0.55; the log of the mean t½ at N = 10, 2.011, would give
// -0.56. Other modes, heights and fields are series of their own.
TEST(LabPlots, HalfTimeSlopeIsTheLeastSquaresSlopeOfEachSeries) {
  const auto sph = [](int n, int fieldScale = 2) { return Conditions(SlotMode::Spherulite, n, 0, fieldScale); };
  LabPlotData data;
  data.records = {
      Record(1, 1, sph(10), 2, std::pow(10.0, 1.9)),
      Record(1, 2, sph(10), 2, std::pow(10.0, 2.1)),
      Record(2, 1, sph(100), 2, std::pow(10.0, 1.3)),
      Record(2, 2, sph(100), 2, std::pow(10.0, 1.3)),
      Record(3, 1, sph(1000), 2, std::pow(10.0, 0.9)),
      Record(3, 2, sph(1000), 2, std::nullopt),
      Record(4, 1, Conditions(SlotMode::Cylindrite, 50, 10), 1, 80.0),
      Record(5, 1, Conditions(SlotMode::Cylindrite, 50, 40), 1, 20.0),
      Record(6, 1, Conditions(SlotMode::Cylindrite, 200, 40), 1, 5.0),
      Record(7, 1, sph(50, 1), 2, 20.0),
  };
  const Drawing d = Draw(LabPlotKind::HalfTime, data, false);
  EXPECT_TRUE(HasText(d, "spherulite:N, slope -0.55"));
  EXPECT_TRUE(HasText(d, "cylindrite:N:10, one N: no slope"));
  EXPECT_TRUE(HasText(d, "cylindrite:N:40, slope -1.00"));  // log10 t½ 1.30 and 0.70, log10 N 1.70 and 2.30
  EXPECT_TRUE(HasText(d, "spherulite:N field=500, one N: no slope"));
  EXPECT_TRUE(HasText(Draw(LabPlotKind::HalfTime, data, true), "spherulite:N, slope -0.55, theory -0.50"));
  // The series' own points, the one without a spread unbarred.
  std::set<std::pair<int, int>> expected;
  for (const auto& [x, y] : {std::pair{1.0, 2.0}, {2.0, 1.3}, {3.0, 0.9}})
    expected.insert({Px(d.frame, x), Py(d.frame, y)});
  EXPECT_EQ(CircleCentres(d), expected);
}

// Sporadic lines are a series against log10 I: their slope, the theory's -1/3, the axis
// named for the rate beside N, and the exponent plot's theory of 3 for them.
TEST(LabPlots, SporadicLinesStandAgainstTheirRate) {
  const auto spor = [](double rate) {
    sim::RunConditions c = Conditions(SlotMode::Sporadic, 0);
    c.rate = rate;
    return c;
  };
  LabPlotData data;
  data.records = {Record(1, 1, spor(1), 3, std::pow(10.0, 2.0)), Record(2, 1, spor(10), 3, std::pow(10.0, 1.6)),
                  Record(3, 1, Conditions(SlotMode::Spherulite, 100), 2, 40.0)};
  const Drawing halfTime = Draw(LabPlotKind::HalfTime, data, true);
  EXPECT_TRUE(HasText(halfTime, "sporadic:I, slope -0.40, theory -0.33"));
  EXPECT_TRUE(HasText(halfTime, "log10 N, log10 I"));
  std::set<int> columns;
  for (const auto& [x, y] : CircleCentres(halfTime)) columns.insert(x);
  EXPECT_TRUE(columns.count(Px(halfTime.frame, 0.0)) == 1 && columns.count(Px(halfTime.frame, 1.0)) == 1);
  const std::string exponents = LabPlotSvg(LabPlotKind::Exponent, data, 640, 480, true);
  EXPECT_NE(exponents.find("the theory's n, 2 for spherulites and 3 for sporadic nucleation."), std::string::npos);
  EXPECT_NE(exponents.find("I=10"), std::string::npos) << "the line's rate under the axis";
}

// Bounds of what an operation covers.
PixelArea Covered(const DrawOp& op) {
  switch (op.type) {
    case Type::Line:
      return {std::min(op.x1, op.x2), std::min(op.y1, op.y2), std::max(op.x1, op.x2) + 1, std::max(op.y1, op.y2) + 1};
    case Type::Text: {
      const int w = toolkit::EstimatedTextWidth(op.font, op.text);
      const int h = toolkit::EstimatedLineHeight(op.font);
      if (op.font.rotation == 90) return {op.x1, op.y1 - w, op.x1 + h, op.y1};
      return {op.x1, op.y1, op.x1 + w, op.y1 + h};
    }
    default: return {op.x1, op.y1, op.x2, op.y2};
  }
}

bool Within(const PixelArea& inner, const PixelArea& outer) {
  return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;
}

// The data, lines that run past it included, is clipped to the frame; no text touches
// the frame; and a clip the caller set stays, narrowing the frame's.
TEST(LabPlots, NothingIsDrawnOutsideTheFrame) {
  const LabPlotData data = TwoLines();
  const PixelArea callers{0, 0, LabPlotWidth - 30, LabPlotHeight};
  for (const LabPlotKind kind : AllKinds) {
    for (const int width : {LabPlotWidth, 420}) {
      SCOPED_TRACE(std::string(LabPlotTitle(kind)) + " " + std::to_string(width));
      testing::RecordingCanvas canvas(width, LabPlotHeight);
      canvas.ClipTo(callers);
      const LabPlotFrame frame = DrawLabPlot(canvas, kind, data, true);
      EXPECT_EQ(canvas.Clip(), callers);
      const PixelArea whole{0, 0, width, LabPlotHeight};
      const PixelArea inFrame = toolkit::Overlap(frame.area, callers);
      int clipped = 0;
      for (const DrawOp& op : canvas.ops) {
        ASSERT_TRUE(op.clip);
        const PixelArea covered = Covered(op);
        const bool blank = covered == whole;  // the surface blanked first
        if (op.type == Type::Text) {
          EXPECT_EQ(toolkit::Overlap(covered, frame.area), PixelArea{}) << op.text;
          EXPECT_TRUE(Within(covered, whole)) << op.text;
        } else if (!blank && !(toolkit::Overlap(covered, frame.area) == PixelArea{}) && !Within(covered, frame.area)) {
          EXPECT_TRUE(Within(*op.clip, inFrame)) << op.x1 << "," << op.y1 << " " << op.x2 << "," << op.y2;
        }
        clipped += *op.clip != callers;
      }
      EXPECT_GT(clipped, 0);
    }
  }
}

// Each marker covers its own pixels, in 11 x 11 about its point; the series take
// different colours and markers.
TEST(LabPlots, SeriesDifferByMarkerAndColour) {
  constexpr int Side = 21;
  std::vector<std::vector<bool>> shapes;
  for (int i = 0; i < 8; ++i) {
    toolkit::Picture picture(Side, Side, toolkit::White);
    toolkit::PictureCanvas canvas(picture);
    const SeriesStyle style = LabSeriesStyle(i);
    DrawMarker(canvas, style.marker, Side / 2, Side / 2, style.colour);
    std::vector<bool> shape;
    for (int y = 0; y < Side; ++y) {
      for (int x = 0; x < Side; ++x) {
        const bool drawn = picture.Pixel(x, y) != toolkit::White;
        EXPECT_TRUE(!drawn || (std::abs(x - Side / 2) <= 5 && std::abs(y - Side / 2) <= 5)) << i;
        shape.push_back(drawn);
      }
    }
    EXPECT_GT(std::count(shape.begin(), shape.end(), true), 20) << i;
    for (std::size_t j = 0; j < shapes.size(); ++j) EXPECT_NE(shape, shapes[j]) << i << " " << j;
    shapes.push_back(shape);
    for (int j = std::max(0, i - 6); j < i; ++j) EXPECT_NE(style.colour, LabSeriesStyle(j).colour) << i << " " << j;
  }
  // In a plot, each line in its own.
  const Drawing d = Draw(LabPlotKind::Avrami, TwoLines(), false);
  EXPECT_FALSE(DataOps(d, Type::Ellipse, LabSeriesStyle(0).colour).empty());
  EXPECT_FALSE(DataOps(d, Type::Rectangle, LabSeriesStyle(1).colour).empty());
}

// Under the exponent plot each line's mode and numbers while they fit side by side, in
// one line upwards or its place alone when they do not.
TEST(LabPlots, ExponentPlotLabelsTheLinesAsRoomAllows) {
  LabPlotData data;
  for (int l = 0; l < 7; ++l) {
    const auto c = l < 5 ? Conditions(SlotMode::Spherulite, 25 << l) : Conditions(SlotMode::Cylindrite, 100, 30 * l);
    data.records.push_back(Record(l + 1, 1, c, 2, 50.0));
  }
  data.records.back().conditions.fieldScale = 1;
  struct Case {
    int width;
    int height;
    std::vector<std::string> labels;  // below the frame
  };
  const Case cases[] = {
      {800, 480, {"spherulite", "N=25", "cylindrite", "N=100", "h=180", "field=500"}},
      {560, 1000, {"spherulite N=25", "cylindrite N=100 h=180 field=500"}},
      {560, 480, {"1", "7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    testing::RecordingCanvas canvas(c.width, c.height);
    const LabPlotFrame f = DrawLabPlot(canvas, LabPlotKind::Exponent, data, false);
    std::vector<std::string> below;
    for (const DrawOp& op : canvas.ops) {
      if (op.type == Type::Text && Covered(op).y1 >= f.area.y2 && Covered(op).y1 < f.area.y2 + 200) {
        below.push_back(op.text);
      }
    }
    for (const std::string& label : c.labels) {
      EXPECT_NE(std::find(below.begin(), below.end(), label), below.end()) << label;
    }
  }
}

TEST(LabPlots, SeriesOfASlotAsTheFitTookIt) {
  auto store = std::make_unique<store::SlotStore>();
  store->FitLowerLimit = 0.1;
  store->FitUpperLimit = 0.9;
  store->SlotSteps[3] = 5;
  const double xs[] = {0.05, 0.2, 0.5, 0.8, 0.95};
  for (int i = 1; i <= 5; ++i) {
    store->SlotTime[3][i] = 2.0 * i;
    store->SlotX[3][i] = xs[i - 1];
  }
  runs::FitAvramiSlot(*store, 3);
  const auto conditions = Conditions(SlotMode::Cylindrite, 10, 5);
  const LabLineSeries s = LabLineSeriesOf(*store, 3, conditions);
  EXPECT_EQ(s.conditions, conditions);
  EXPECT_EQ(s.time, (std::vector<double>{2, 4, 6, 8, 10}));
  EXPECT_EQ(s.x, (std::vector<double>(std::begin(xs), std::end(xs))));
  EXPECT_EQ(s.n, store->SlotAvramiN[3]);
  EXPECT_EQ(s.logK, store->SlotLogK[3]);
  EXPECT_EQ(s.fitFirst, 2);
  EXPECT_EQ(s.fitLast, 4);

  store->FitUpperLimit = 0.15;  // one step: no fit, no range
  runs::FitAvramiSlot(*store, 3);
  const LabLineSeries none = LabLineSeriesOf(*store, 3, conditions);
  EXPECT_EQ(none.fitFirst, 0);
  EXPECT_EQ(none.fitLast, 0);
}

}  // namespace
}  // namespace polycryst::analysis
