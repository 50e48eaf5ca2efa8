// Seeds and repeats: the default seed with one repeat gives today's results; each repeat
// can be had alone from its seed; no thread count changes an output; the statistics are
// those of the runs; the plots show the points of the series.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <sstream>

#include "analysis/figures.hpp"
#include "analysis/plots.hpp"
#include "analysis/statistics.hpp"
#include "batch/batch.hpp"
#include "support/xml_reader.hpp"
#include "tool_process.hpp"

namespace polycryst::batch {
namespace {

using testing::FreshDirectory;
using testing::GoldenArguments;
using testing::GoldenRoot;
using testing::ReadFile;
using testing::Rows;
using testing::RunTool;
using testing::Split;
namespace fs = std::filesystem;
namespace xml = polycryst::testing;

std::unique_ptr<Batch> RunBatch(const std::vector<std::string>& words) {
  const std::vector<std::string_view> args(words.begin(), words.end());
  const ParseResult parsed = ParseArguments(args);
  EXPECT_TRUE(parsed.options) << parsed.error;
  auto batch = std::make_unique<Batch>();
  std::string error;
  EXPECT_TRUE(batch->Run(*parsed.options, error)) << error;
  return batch;
}

bool SameFigures(const analysis::SlotFigures& a, const analysis::SlotFigures& b) {
  return a.tend == b.tend && a.atStepLimit == b.atStepLimit && a.tStar == b.tStar && a.xStar == b.xStar &&
         a.n == b.n && a.logK == b.logK && a.ndExp == b.ndExp;
}

TEST(Seeds, SeedOneAndOneRepeatAreTodaysBatch) {
  for (const char* name : {"default-spherulites", "large-field-plate-on", "small-field-mixed"}) {
    SCOPED_TRACE(name);
    const fs::path today = FreshDirectory("today");
    const fs::path given = FreshDirectory("given");
    std::vector<std::string> args = GoldenArguments(GoldenRoot / name);
    const auto plain = RunTool(today, args);
    args.insert(args.end(), {"--seed=1", "--repeat", "1"});
    const auto explicitly = RunTool(given, args);
    ASSERT_EQ(plain.exitStatus, 0) << plain.err;
    ASSERT_EQ(explicitly.exitStatus, 0) << explicitly.err;
    EXPECT_EQ(explicitly.out, ReadFile(GoldenRoot / name / "summary.tsv"));
    ASSERT_EQ(testing::Listing(given), testing::Listing(today));
    for (const std::string& file : testing::Listing(today)) {
      EXPECT_EQ(ReadFile(given / file), ReadFile(today / file)) << file;
    }
    fs::remove_all(today);
    fs::remove_all(given);
  }
}

// Repeat i of a RUN is the run that --seed S+i-1 gives alone, whatever ran before it on
// the same thread (a large field, then a small one) and across the wrap of the seed.
TEST(Seeds, ARepeatAloneIsTheSameRunAsInTheBatch) {
  const std::vector<std::string> runs = {"--field", "1000", "spherulite:40", "--field", "500", "cylindrite:12:8"};
  std::vector<std::string> words = {"--seed", "4294967294", "--repeat", "3", "--threads", "1"};
  words.insert(words.end(), runs.begin(), runs.end());
  const auto batch = RunBatch(words);
  const auto records = batch->Records();
  ASSERT_EQ(records.size(), 6u);
  const std::uint32_t seeds[] = {4294967294u, 4294967295u, 0u};
  for (const RunRecord& r : records) {
    SCOPED_TRACE(::testing::Message() << "run " << r.run << " repeat " << r.repeat);
    ASSERT_EQ(r.seed, seeds[r.repeat - 1]);
    const std::vector<std::string> alone = {"--seed", std::to_string(*r.seed), runs[3 * (r.run - 1)],
                                            runs[3 * (r.run - 1) + 1], runs[3 * (r.run - 1) + 2]};
    const auto single = RunBatch(alone);
    ASSERT_EQ(single->Records().size(), 1u);
    EXPECT_TRUE(SameFigures(single->Records()[0].figures, r.figures));
    if (r.repeat == 1) {  // the slots hold the first repeats
      EXPECT_EQ(batch->Store().SlotX[r.run], single->Store().SlotX[1]);
      EXPECT_EQ(batch->Store().SlotRateSmooth[r.run], single->Store().SlotRateSmooth[1]);
      EXPECT_EQ(batch->Store().SlotAvramiN[r.run], single->Store().SlotAvramiN[1]);
      EXPECT_TRUE(batch->SlotPicture(r.run) == single->SlotPicture(1));
    }
  }
  EXPECT_FALSE(SameFigures(records[0].figures, records[1].figures));  // the seeds do differ
}

const std::vector<std::string> SmallLab = {"--repeat", "4", "--field", "500", "spherulite:20", "cylindrite:15:10",
                                           "spherulite:60", "--stats", "s.csv", "--runs", "r.csv", "--series",
                                           "series.csv", "--image", "f", "--plots", "p"};

TEST(Threads, NoThreadCountChangesAnyOutput) {
  const fs::path one = FreshDirectory("one-thread");
  std::vector<std::string> args = SmallLab;
  args.push_back("--threads=1");
  const auto reference = RunTool(one, args);
  ASSERT_EQ(reference.exitStatus, 0) << reference.err;
  const auto files = testing::Listing(one);
  EXPECT_EQ(files.size(), 8u);  // stats, runs, series, 3 pictures, 2 plots, and nothing else
  for (const char* threads : {"--threads=2", "--threads=5"}) {
    SCOPED_TRACE(threads);
    const fs::path many = FreshDirectory("threads");
    args.back() = threads;
    const auto run = RunTool(many, args);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, reference.out);
    ASSERT_EQ(testing::Listing(many), files);
    for (const std::string& file : files) EXPECT_EQ(ReadFile(many / file), ReadFile(one / file)) << file;
    fs::remove_all(many);
  }
  fs::remove_all(one);
}

// Each RUN's statistics, recomputed from its rows in --runs.
TEST(Statistics, AreThoseOfTheRunsPerformed) {
  const fs::path dir = FreshDirectory("statistics");
  const auto run = RunTool(dir, SmallLab);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const auto runs = Rows(ReadFile(dir / "r.csv"), ',');
  const auto stats = Rows(ReadFile(dir / "s.csv"), ',');
  ASSERT_EQ(runs.size(), 12u);
  ASSERT_EQ(stats.size(), 3u);
  for (const auto& s : stats) {
    SCOPED_TRACE("run " + s.at("run"));
    EXPECT_EQ(s.at("repeats"), "4");
    for (const char* figure : {"tend", "tstar", "xstar", "n", "logk", "ndexp"}) {
      SCOPED_TRACE(figure);
      std::vector<double> values;
      for (const auto& r : runs) {
        if (r.at("run") == s.at("run") && !r.at(figure).empty()) values.push_back(std::stod(r.at(figure)));
      }
      const std::string f = figure;
      if (values.empty()) {
        EXPECT_EQ(s.at(f + "_mean"), "");
        continue;
      }
      double sum = 0;
      for (double v : values) sum += v;
      const double mean = sum / values.size();
      double squares = 0;
      for (double v : values) squares += (v - mean) * (v - mean);
      EXPECT_DOUBLE_EQ(std::stod(s.at(f + "_mean")), mean);
      EXPECT_NEAR(std::stod(s.at(f + "_sd")), std::sqrt(squares / (values.size() - 1)), 1e-12 * std::abs(mean));
      EXPECT_EQ(std::stod(s.at(f + "_min")), *std::min_element(values.begin(), values.end()));
      EXPECT_EQ(std::stod(s.at(f + "_max")), *std::max_element(values.begin(), values.end()));
      const char* count = f == "tstar" ? "peaks" : f == "n" ? "fits" : nullptr;
      if (count != nullptr) {
        EXPECT_EQ(s.at(count), std::to_string(values.size()));
      }
    }
  }
  EXPECT_EQ(stats[1].at("peaks"), "0");  // cylindrites have no rate maximum
  // Standard output: the table of the same statistics, a row per RUN.
  const auto lines = Split(run.out, '\n');
  ASSERT_EQ(lines.size(), 5u);  // the header, three rows, and the empty text after the last newline
  EXPECT_EQ(Split(lines[2], '\t')[2], "Cylind.");
  fs::remove_all(dir);
}

// Twenty repeats of one run, all alike: each figure's mean, min and max are its value,
// written alike, and its sd is 0.
TEST(Statistics, RepeatsAllAlikeGiveTheirValueExactly) {
  const fs::path dir = FreshDirectory("alike");
  const auto run = RunTool(dir, {"--repeat", "20", "--field", "500", "spherulite:1", "--stats", "-"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const auto stats = Rows(run.out, ',');
  ASSERT_EQ(stats.size(), 1u);
  for (const char* figure : {"tend", "tstar", "xstar", "n", "logk", "ndexp"}) {
    SCOPED_TRACE(figure);
    const std::string f = figure;
    ASSERT_NE(stats[0].at(f + "_mean"), "");
    EXPECT_EQ(stats[0].at(f + "_mean"), stats[0].at(f + "_min"));
    EXPECT_EQ(stats[0].at(f + "_max"), stats[0].at(f + "_min"));
    EXPECT_EQ(stats[0].at(f + "_sd"), "0");
  }
  fs::remove_all(dir);
}

// The centres of a path's points: "M x y L x y ..." (pixel centres, so x.5).
std::vector<std::pair<double, double>> PathPoints(const std::string& d) {
  std::vector<std::pair<double, double>> points;
  std::istringstream in(d);
  std::string x, y;
  while (in >> x >> y) points.emplace_back(std::stod(x.substr(1)), std::stod(y));
  return points;
}

struct SeriesPoint {
  int slot, step;
  double time, x;
};

std::vector<SeriesPoint> ReadSeries(const fs::path& file) {
  std::vector<SeriesPoint> points;
  const auto lines = Split(ReadFile(file), '\n');
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto c = Split(lines[i], ',');
    if (c.size() == 6) points.push_back({std::stoi(c[0]), std::stoi(c[1]), std::stod(c[2]), std::stod(c[3])});
  }
  return points;
}

std::vector<const xml::XmlElement*> Elements(const xml::XmlElement& root, const std::string& name,
                                             const std::string& attribute, const std::string& value) {
  std::vector<const xml::XmlElement*> out;
  for (const auto* e : xml::AllElements(root)) {
    if (e->name == name && e->attributes.count(attribute) && e->attributes.at(attribute) == value) out.push_back(e);
  }
  return out;
}

// The reference batch's series, mapped as the window maps it, against the SVG's shapes.
TEST(Plots, SvgPointsAreThoseOfTheReferenceSeries) {
  const fs::path golden = GoldenRoot / "small-field-mixed";  // slot 1 cylindrites, slot 2 spherulites
  const fs::path dir = FreshDirectory("plots");
  std::vector<std::string> args = GoldenArguments(golden);
  args.insert(args.end(), {"--plots", "lab"});
  const auto run = RunTool(dir, args);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const auto series = ReadSeries(golden / "series.csv");
  const std::string colour[] = {"", "#ff4040", "#0000ff"};  // by slot

  std::string error;
  const auto avrami = xml::ParseXml(ReadFile(dir / "lab-avrami.svg"), error);
  ASSERT_TRUE(avrami) << error;
  EXPECT_EQ(avrami->Number("width"), analysis::AvramiFigure.width);
  const analysis::AvramiPlot& ap = analysis::AvramiFigurePlot;
  for (int k : {1, 2}) {
    SCOPED_TRACE(::testing::Message() << "Avrami plot, slot " << k);
    std::vector<std::pair<double, double>> expected;
    for (const SeriesPoint& p : series) {
      if (p.slot != k || p.step == 0 || p.x <= 0 || p.x >= 1) continue;
      const int px = static_cast<int>((std::log10(p.time) + 1) * ap.width / 5);
      const int py = static_cast<int>(ap.height - (std::log10(-std::log(1 - p.x)) + 7) * ap.height / 9);
      expected.emplace_back(analysis::AvramiFigure.plotLeft + px, analysis::AvramiFigure.plotTop + py);
    }
    std::vector<std::pair<double, double>> drawn;
    for (const auto* e : Elements(*avrami, "ellipse", "fill", colour[k])) {
      drawn.emplace_back(e->Number("cx"), e->Number("cy"));
    }
    EXPECT_GT(expected.size(), 100u);
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(Elements(*avrami, "path", "stroke", colour[k]).size(), 1u);  // the fitted line
  }
  // The open circle at the rate maximum of the spherulites, t* = 75.
  const auto circles = Elements(*avrami, "ellipse", "fill", "#ffffff");
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_EQ(circles[0]->attributes.at("stroke"), "#0000ff");
  for (const SeriesPoint& p : series) {
    if (p.slot != 2 || p.step != 75) continue;
    EXPECT_EQ(circles[0]->Number("cx"),
              analysis::AvramiFigure.plotLeft + static_cast<int>((std::log10(p.time) + 1) * ap.width / 5));
  }
  std::vector<std::string> texts;
  for (const auto* e : xml::AllElements(*avrami)) texts.push_back(e->text);
  for (const char* label : {"AVRAMI PLOT", "Log ( t )", "N = 25", "h = 25", "N = 7"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), label), texts.end()) << label;
  }

  const auto rate = xml::ParseXml(ReadFile(dir / "lab-rate.svg"), error);
  ASSERT_TRUE(rate) << error;
  const analysis::RatePlot& rp = analysis::RateFigurePlot;
  for (int k : {1, 2}) {
    SCOPED_TRACE(::testing::Message() << "rate plot, slot " << k);
    int steps = 0;
    for (const SeriesPoint& p : series) {
      if (p.slot == k) steps = p.step;
    }
    std::vector<std::pair<double, double>> expected;
    for (const SeriesPoint& p : series) {
      if (p.slot != k || p.step < 1 || p.step > steps - 1) continue;
      const int x = static_cast<int>(rp.width * p.time / rp.timeSpan);
      const int y = static_cast<int>((1 - p.x / rp.xSpan) * rp.height);
      if (p.step > 1 && x > rp.width) continue;
      const std::pair<double, double> point{analysis::RateFigure.plotLeft + x + 0.5,
                                            analysis::RateFigure.plotTop + y + 0.5};
      if (expected.empty() || expected.back() != point) expected.push_back(point);
    }
    const auto curves = Elements(*rate, "path", "stroke", colour[k]);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(PathPoints(curves[0]->attributes.at("d")), expected);
  }
  fs::remove_all(dir);
}

// What each plot draws is cut at its frame, as the window's surface of the plot's size
// cuts it: a rate curve that rises past the top (cylindrites of 2500 nuclei, whose first
// step has a rate far above the plot's span) and a peak mark right of the frame (t* = 246
// past the span of 200) stay inside; the labels around the frame are not cut.
TEST(Plots, EachPlotIsCutAtItsFrame) {
  struct Case {
    std::vector<std::string> args;
    bool rate;  // the X and dX/dt plot, else the Avrami plot
  };
  const Case cases[] = {
      {{"--field", "2000", "cylindrite:2500:180"}, true},
      {{"--field", "500", "spherulite:1"}, true},
      {{"--field", "500", "spherulite:1"}, false},
  };
  for (const Case& c : cases) {
    const std::string file = c.rate ? "p-rate.svg" : "p-avrami.svg";
    const analysis::FigureLayout& figure = c.rate ? analysis::RateFigure : analysis::AvramiFigure;
    const int width = c.rate ? analysis::RateFigurePlot.width : analysis::AvramiFigurePlot.width;
    const int height = c.rate ? analysis::RateFigurePlot.height : analysis::AvramiFigurePlot.height;
    SCOPED_TRACE(c.args[2] + " " + file);
    const fs::path dir = FreshDirectory("clipped");
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--plots", "p"});
    const auto run = RunTool(dir, args);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    std::string error;
    const auto svg = xml::ParseXml(ReadFile(dir / file), error);
    ASSERT_TRUE(svg) << error;
    // The first clip is the plot's frame; its group holds every path and dot of the plot.
    const auto clips = Elements(*svg, "clipPath", "id", "clip1");
    ASSERT_EQ(clips.size(), 1u);
    const xml::XmlElement& frame = clips[0]->children.at(0);
    EXPECT_EQ(frame.Number("x"), figure.plotLeft);
    EXPECT_EQ(frame.Number("y"), figure.plotTop);
    EXPECT_EQ(frame.Number("width"), width);
    EXPECT_EQ(frame.Number("height"), height);
    const auto groups = Elements(*svg, "g", "clip-path", "url(#clip1)");
    ASSERT_EQ(groups.size(), 1u);
    const auto inside = xml::AllElements(*groups[0]);
    std::size_t shapes = 0;
    bool beyond = false;  // a shape drawn past the frame, which the clip cuts
    for (const auto* e : xml::AllElements(*svg)) {
      if (e->name != "path" && e->name != "ellipse") continue;  // the plot's lines and dots; all else is a label
      ++shapes;
      EXPECT_NE(std::find(inside.begin(), inside.end(), e), inside.end()) << "a shape outside the clipped group";
      if (e->name == "ellipse") beyond |= e->Number("cx") > figure.plotLeft + width;
      if (e->name == "path") beyond |= e->attributes.at("d").find(" -") != std::string::npos;
    }
    EXPECT_GT(shapes, 0u);
    if (c.rate) {
      EXPECT_TRUE(beyond) << "the case draws past the frame";
    }
    for (const auto* e : inside) EXPECT_NE(e->text, "X vs. t (left), dX/dt vs. t (right)");
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace polycryst::batch
