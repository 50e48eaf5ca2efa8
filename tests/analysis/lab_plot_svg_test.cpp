// The lab's plots as SVG documents for a report to embed. Apart from the plots' other
// tests: it reads the documents with the XML reader, which the web build lacks.

#include <gtest/gtest.h>

#include <string>

#include "analysis/lab_plots.hpp"
#include "support/xml_reader.hpp"

namespace polycryst::analysis {
namespace {

// Two lines, a spherulite's and a cylindrite's, of two repeats each.
LabPlotData TwoLines() {
  LabPlotData d;
  const sim::RunConditions sph{store::SlotMode::Spherulite, 25, 0, 2, sim::Plate::Off};
  const sim::RunConditions cyl{store::SlotMode::Cylindrite, 100, 10, 2, sim::Plate::Off};
  for (const sim::RunConditions& c : {sph, cyl}) {
    LabLineSeries s;
    s.conditions = c;
    s.time = {1, 10, 100};
    s.x = {0.01, 0.3, 0.9};
    s.n = 1.2;
    s.logK = -2;
    s.fitFirst = 1;
    s.fitLast = 3;
    d.lines.push_back(s);
  }
  for (int job = 0; job < 4; ++job) {
    SlotFigures f;
    f.n = 1.5 + 0.1 * job;
    f.tHalf = 40.0 + job;
    d.records.push_back({job / 2 + 1, job % 2 + 1, std::nullopt, job < 2 ? sph : cyl, f});
  }
  return d;
}

TEST(LabPlotSvg, ADocumentWithTitleAndDescription) {
  const LabPlotData data = TwoLines();
  for (const LabPlotKind kind : {LabPlotKind::Avrami, LabPlotKind::HalfTime, LabPlotKind::Exponent}) {
    for (const bool theory : {true, false}) {
      SCOPED_TRACE(std::string(LabPlotTitle(kind)) + (theory ? " with theory" : ""));
      std::string error;
      const auto root = testing::ParseXml(LabPlotSvg(kind, data, 500, 400, theory), error);
      ASSERT_TRUE(root) << error;
      EXPECT_EQ(root->name, "svg");
      EXPECT_EQ(root->attributes.at("width"), "500");
      EXPECT_EQ(root->attributes.at("height"), "400");
      ASSERT_GE(root->children.size(), 3u);
      EXPECT_EQ(root->children[0].name, "title");
      EXPECT_EQ(root->children[0].text, LabPlotTitle(kind));
      EXPECT_EQ(root->children[1].name, "desc");
      const std::string& desc = root->children[1].text;
      EXPECT_NE(desc.find(kind == LabPlotKind::HalfTime ? "cylindrite:N:10" : "cylindrite:100:10"), desc.npos) << desc;
      EXPECT_EQ(desc.find("theory") != desc.npos, theory) << desc;
    }
  }
}

}  // namespace
}  // namespace polycryst::analysis
