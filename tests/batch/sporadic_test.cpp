// Sporadic RUNs through the tool: every output takes them, and the table of repeats
// shows the n of discs born all along.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_process.hpp"

namespace polycryst::batch {
namespace {

using testing::FreshDirectory;
using testing::ReadFile;
using testing::Rows;
using testing::RunTool;
namespace fs = std::filesystem;

TEST(SporadicRuns, EveryOutputTakesThem) {
  const fs::path dir = FreshDirectory("sporadic-outputs");
  // A sporadic RUN and a spherulite RUN in one call, each with every output asked for.
  const auto run = RunTool(dir, {"--field", "500", "sporadic:20", "spherulite:20", "--series", "s.csv", "--image",
                                 "pic", "--plots", "p", "--stats", "st.csv", "--runs", "r.csv"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const auto table = Rows(run.out, '\t');
  ASSERT_EQ(table.size(), 8u);
  EXPECT_EQ(table[0].at("Mode"), "Spor.");
  // The nucleus count is that of the discs born during the run, so it exceeds the rate of 20.
  EXPECT_GT(std::stoi(table[0].at("Nuclei")), 100);  // born in the run: about 160
  EXPECT_EQ(table[0].at("ND"), " 2E-5");
  EXPECT_EQ(table[1].at("Mode"), "Spher.");
  const auto runs = Rows(ReadFile(dir / "r.csv"), ',');
  // The rate column is filled only for the sporadic RUN and left empty for the spherulite.
  EXPECT_EQ(runs[0].at("rate"), "20");
  EXPECT_EQ(runs[1].at("rate"), "");
  EXPECT_EQ(Rows(ReadFile(dir / "st.csv"), ',')[0].at("mode"), "sporadic");
  int seriesRows = 0;
  for (const auto& row : Rows(ReadFile(dir / "s.csv"), ',')) seriesRows += row.at("slot") == "1";
  // Slot 1 has one series row per step from 0 through Tend, hence Tend + 1.
  EXPECT_EQ(seriesRows, std::stoi(table[0].at("Tend")) + 1);
  for (const char* file : {"pic-slot1.png", "p-avrami.svg", "p-rate.svg"}) EXPECT_TRUE(fs::exists(dir / file)) << file;

  const auto report = RunTool(dir, {"--field", "500", "--repeat", "2", "sporadic:2.5", "--report", "lab.html"});
  ASSERT_EQ(report.exitStatus, 0) << report.err;
  // The report keeps the fractional rate as written in its lab lines.
  EXPECT_NE(ReadFile(dir / "lab.html").find("sporadic:2.5"), std::string::npos);
  fs::remove_all(dir);
}

TEST(SporadicRunsAtLength, RepeatsShowAvramiNNearThree) {
  const fs::path dir = FreshDirectory("sporadic-repeats");
  const auto run = RunTool(dir, {"--repeat", "20", "sporadic:1", "sporadic:5", "sporadic:20"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const auto table = Rows(run.out, '\t');
  ASSERT_EQ(table.size(), 3u);
  for (const auto& row : table) {
    SCOPED_TRACE(row.at("ND"));
    EXPECT_EQ(row.at("Fits"), "20");
    // For each rate, all 20 fits succeed and the mean Avrami n lies within 0.2 of 3.
    EXPECT_NEAR(std::stod(row.at("n")), 3.0, 0.2);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace polycryst::batch
