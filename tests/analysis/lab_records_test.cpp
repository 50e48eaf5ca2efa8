#include "analysis/lab_records.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "support/csv_rows.hpp"

namespace polycryst::analysis {
namespace {

using polycryst::testing::Rows;
using polycryst::testing::Split;
using Conditions = sim::RunConditions;

// t½ and the log K at the theory's n follow the other figures, as they stand in the struct.
SlotFigures Figures(double tend, bool atLimit, std::optional<double> tStar, std::optional<double> xStar,
                    std::optional<double> n, std::optional<double> logK, std::optional<double> ndExp,
                    std::optional<double> tHalf = {}, std::optional<double> logKFixedN = {}) {
  return {tend, atLimit, tStar, xStar, n, logK, ndExp, tHalf, logKFixedN};
}

// Three RUNs whose statistics are worked out by hand below: three repeats, one of them
// without a rate maximum and one without a fit; two repeats, one at the step limit
// before X reached 0.5; and a single repeat.
std::vector<RunRecord> HandTable() {
  const Conditions spherulites{store::SlotMode::Spherulite, 25, 0, 2, sim::Plate::Off};
  const Conditions cylindrites{store::SlotMode::Cylindrite, 10, 5, 1, sim::Plate::On};
  const Conditions single{store::SlotMode::Spherulite, 7, 0, 4, sim::Plate::Off};
  return {
      {1, 1, 5, spherulites, Figures(100, false, 40, 0.25, 2.0, -4.0, 2e-5, 50, -4.25)},
      {1, 2, 6, spherulites, Figures(200, false, {}, {}, 1.0, -3.0, 6e-5, 70, -3.75)},
      {1, 3, 7, spherulites, Figures(300, false, 60, 0.75, {}, {}, {}, 90, {})},
      {2, 1, 5, cylindrites, Figures(500, true, {}, {}, 1.0, -2.5, 1e-4, {}, -2.5)},
      {2, 2, 6, cylindrites, Figures(400, false, {}, {}, 1.5, -2.0, 2e-4, 300, -2.25)},
      {3, 1, 5, single, Figures(250, false, 80, 0.5, 2.5, -4.5, 1e-5, 120, -4.5)},
  };
}

double Num(const std::string& s) { return std::stod(s); }

TEST(Reports, StatisticsOfAHandTable) {
  const auto records = HandTable();
  const auto csv = Rows(StatsCsv(Summarise(records)), ',');
  ASSERT_EQ(csv.size(), 3u);
  const double r2 = std::sqrt(2.0);

  const auto& a = csv[0];
  EXPECT_EQ(a.at("run"), "1");
  EXPECT_EQ(a.at("mode"), "spherulite");
  EXPECT_EQ(a.at("nuclei"), "25");
  EXPECT_EQ(a.at("height"), "");
  EXPECT_EQ(a.at("field"), "1000");
  EXPECT_EQ(a.at("plate"), "off");
  EXPECT_EQ(a.at("repeats"), "3");
  // Tend 100, 200, 300: mean 200, squares 10000 + 0 + 10000 over 2.
  EXPECT_EQ(Num(a.at("tend_mean")), 200);
  EXPECT_EQ(Num(a.at("tend_sd")), 100);
  EXPECT_EQ(Num(a.at("tend_min")), 100);
  EXPECT_EQ(Num(a.at("tend_max")), 300);
  EXPECT_EQ(a.at("at_step_limit"), "0");
  // t* and X* over the two repeats with a rate maximum: 40, 60 and 0.25, 0.75.
  EXPECT_EQ(a.at("peaks"), "2");
  EXPECT_EQ(Num(a.at("tstar_mean")), 50);
  EXPECT_DOUBLE_EQ(Num(a.at("tstar_sd")), 10 * r2);
  EXPECT_EQ(Num(a.at("xstar_mean")), 0.5);
  EXPECT_DOUBLE_EQ(Num(a.at("xstar_sd")), 0.25 * r2);
  EXPECT_EQ(Num(a.at("xstar_max")), 0.75);
  // n, log K, ND(exp) over the two fitted: 2, 1; -4, -3; 2e-5, 6e-5.
  EXPECT_EQ(a.at("fits"), "2");
  EXPECT_EQ(Num(a.at("n_mean")), 1.5);
  EXPECT_DOUBLE_EQ(Num(a.at("n_sd")), 0.5 * r2);
  EXPECT_EQ(Num(a.at("logk_min")), -4);
  EXPECT_EQ(Num(a.at("logk_mean")), -3.5);
  EXPECT_DOUBLE_EQ(Num(a.at("ndexp_mean")), 4e-5);
  EXPECT_DOUBLE_EQ(Num(a.at("ndexp_sd")), 2e-5 * r2);
  EXPECT_EQ(Num(a.at("logk_fixed_n_mean")), -4);
  EXPECT_DOUBLE_EQ(Num(a.at("logk_fixed_n_sd")), 0.25 * r2);
  // t½ over all three: 50, 70, 90; the standard error is sd / sqrt(3).
  EXPECT_EQ(Num(a.at("thalf_mean")), 70);
  EXPECT_EQ(Num(a.at("thalf_sd")), 20);
  EXPECT_DOUBLE_EQ(Num(a.at("thalf_se")), 20 / std::sqrt(3.0));
  EXPECT_EQ(Num(a.at("thalf_max")), 90);
  EXPECT_DOUBLE_EQ(Num(a.at("tend_se")), 100 / std::sqrt(3.0));
  EXPECT_DOUBLE_EQ(Num(a.at("n_se")), 0.5);  // 0.5 sqrt(2) / sqrt(2)

  const auto& b = csv[1];
  EXPECT_EQ(b.at("height"), "5");
  EXPECT_EQ(b.at("field"), "500");
  EXPECT_EQ(b.at("plate"), "on");
  EXPECT_EQ(Num(b.at("tend_mean")), 450);
  EXPECT_DOUBLE_EQ(Num(b.at("tend_sd")), 50 * r2);
  EXPECT_EQ(b.at("at_step_limit"), "1");
  EXPECT_EQ(b.at("peaks"), "0");
  for (const char* column : {"tstar_mean", "tstar_sd", "tstar_se", "tstar_min", "tstar_max", "xstar_mean"}) {
    EXPECT_EQ(b.at(column), "") << column;
  }
  // The repeat at the step limit never reached X = 0.5: t½ is the other's alone.
  EXPECT_EQ(Num(b.at("thalf_mean")), 300);
  EXPECT_EQ(b.at("thalf_sd"), "");
  EXPECT_EQ(Num(b.at("logk_fixed_n_min")), -2.5);

  const auto& c = csv[2];
  EXPECT_EQ(c.at("repeats"), "1");
  EXPECT_EQ(Num(c.at("n_mean")), 2.5);
  EXPECT_EQ(c.at("n_sd"), "");  // no spread from a single repeat
  EXPECT_EQ(c.at("n_se"), "");
  EXPECT_EQ(Num(c.at("n_min")), 2.5);
  EXPECT_EQ(c.at("tend_sd"), "");
}

// The table shows the same in the window's pictures, and marks the bounds of Tend.
TEST(Reports, TheStatisticsTable) {
  const auto table = Rows(StatsTable(Summarise(HandTable())), '\t');
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0].at("Field"), " 1000k");
  EXPECT_EQ(table[0].at("Mode"), "Spher.");
  EXPECT_EQ(table[0].at("Tend"), " 200");
  EXPECT_EQ(table[0].at("Peaks"), "2");
  EXPECT_EQ(table[0].at("t*"), " 50");
  EXPECT_EQ(table[0].at("X*"), " .5");
  EXPECT_EQ(table[0].at("Fits"), "2");
  EXPECT_EQ(table[0].at("n"), " 1.5");
  EXPECT_EQ(table[0].at("Log(K)"), "- 3.5");
  EXPECT_EQ(table[0].at("ND(exp)"), " 4E-5");
  EXPECT_EQ(table[0].at("t1/2"), " 70");
  // One repeat at the step limit: the mean and the max are lower bounds, the min is not.
  const auto cells = Split(StatsTable(Summarise(HandTable())), '\n');
  const auto second = Split(cells[2], '\t');
  EXPECT_EQ(second[2], "Cylind.");
  EXPECT_EQ(second[4], "5");
  EXPECT_EQ(second[6], "on");
  EXPECT_EQ(second[8], ">450");
  EXPECT_EQ(second[10], " 400");
  EXPECT_EQ(second[11], ">500");
  EXPECT_EQ(second[12], "0");  // no rate maximum: t* and X* blank
  for (int c = 13; c <= 20; ++c) EXPECT_EQ(second[c], "") << c;
  EXPECT_EQ(second[21], " 300");  // t½ of the repeat that reached X = 0.5
  EXPECT_EQ(second[22], "");
  const auto third = Split(cells[3], '\t');
  EXPECT_EQ(third[9], "");  // Tend's sd of a single repeat
  EXPECT_EQ(third[10], " 250");
}

TEST(Reports, EveryRunAsARow) {
  const auto rows = Rows(RunsCsv(HandTable()), ',');
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[1].at("run"), "1");
  EXPECT_EQ(rows[1].at("repeat"), "2");
  EXPECT_EQ(rows[1].at("seed"), "6");
  EXPECT_EQ(rows[1].at("cells"), "1000000");
  EXPECT_EQ(Num(rows[1].at("nd")), 2.5e-5);
  EXPECT_EQ(rows[1].at("tstar"), "");
  EXPECT_EQ(Num(rows[1].at("logk")), -3);
  EXPECT_EQ(rows[2].at("n"), "");
  EXPECT_EQ(rows[3].at("at_step_limit"), "1");
  EXPECT_EQ(rows[3].at("mode"), "cylindrite");
  EXPECT_EQ(rows[3].at("height"), "5");
  EXPECT_EQ(rows[3].at("thalf"), "");
  EXPECT_EQ(Num(rows[1].at("thalf")), 70);
  EXPECT_EQ(Num(rows[1].at("logk_fixed_n")), -3.75);
  EXPECT_EQ(rows[2].at("logk_fixed_n"), "");
}

// A sporadic run: its rate in the last column of both files and as the density (per
// cell and time unit); its nuclei, born during each run, are no condition. The other
// modes leave the rate empty.
TEST(Reports, ASporadicRunsRateStandsInItsOwnColumn) {
  Conditions sporadic{store::SlotMode::Sporadic, 0, 0, 2, sim::Plate::Off};
  sporadic.rate = 20.0;
  const std::vector<RunRecord> records = {
      {1, 1, 5, sporadic, Figures(73, false, 31, 0.48, 3.05, -4.74, 1.7e-5, 32, -4.8)},
      {1, 2, 6, sporadic, Figures(75, false, 30, 0.5, 2.95, -4.6, 2.5e-5, 31, -4.7)},
      {2, 1, 5, HandTable()[0].conditions, HandTable()[0].figures},
  };
  const auto runs = Rows(RunsCsv(records), ',');
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].at("mode"), "sporadic");
  EXPECT_EQ(runs[0].at("nuclei"), "");
  EXPECT_EQ(runs[0].at("height"), "");
  EXPECT_EQ(Num(runs[0].at("nd")), 20e-6);
  EXPECT_EQ(runs[0].at("rate"), "20");
  EXPECT_EQ(runs[2].at("rate"), "");
  EXPECT_EQ(runs[2].at("nuclei"), "25");
  const auto stats = Rows(StatsCsv(Summarise(records)), ',');
  ASSERT_EQ(stats.size(), 2u);
  EXPECT_EQ(stats[0].at("mode"), "sporadic");
  EXPECT_EQ(stats[0].at("nuclei"), "");
  EXPECT_EQ(stats[0].at("rate"), "20");
  EXPECT_EQ(Num(stats[0].at("n_mean")), 3.0);
  EXPECT_EQ(stats[1].at("rate"), "");
  const auto table = Rows(StatsTable(Summarise(records)), '\t');
  EXPECT_EQ(table[0].at("Mode"), "Spor.");
  EXPECT_EQ(table[0].at("Nuclei"), " ");
  EXPECT_EQ(table[0].at("Ht"), "");
  EXPECT_EQ(table[0].at("ND"), " 2E-5");
  EXPECT_EQ(table[0].at("ND(exp)"), " 2.1E-5");
}

// The columns of both files, in their order: other programs read them by position too.
TEST(Reports, TheColumnsOfTheFiles) {
  EXPECT_EQ(Split(RunsCsv(HandTable()), '\n')[0],
            "run,repeat,seed,mode,nuclei,height,field,plate,cells,nd,tend,at_step_limit,tstar,xstar,thalf,n,logk,"
            "logk_fixed_n,ndexp,rate");
  std::string stats = "run,mode,nuclei,height,field,plate,repeats";
  const auto spread = [&](const std::string& figure) {
    for (const char* part : {"_mean", "_sd", "_se", "_min", "_max"}) stats += ',' + figure + part;
  };
  spread("tend");
  stats += ",at_step_limit,peaks";
  spread("tstar");
  spread("xstar");
  spread("thalf");
  stats += ",fits";
  spread("n");
  spread("logk");
  spread("logk_fixed_n");
  spread("ndexp");
  stats += ",rate";
  EXPECT_EQ(Split(StatsCsv(Summarise(HandTable())), '\n')[0], stats);
  const auto table = Split(Split(StatsTable(Summarise(HandTable())), '\n')[0], '\t');
  ASSERT_EQ(table.size(), 38u);
  EXPECT_EQ(table[21], "t1/2");
  EXPECT_EQ(table[25], "Fits");
}

}  // namespace
}  // namespace polycryst::analysis
