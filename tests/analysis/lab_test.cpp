/*
 * Checks the lab text parser, the running of single lab jobs and the Avrami model figures.
 * ParseLabLines turns each line that is not a comment into run conditions tagged with their text
 * line number, or it stops at the first bad line with one message and hands back no lines at all.
 * A LabSetup holds the parsed lines, a repeat count and a seed, and is cut into one job per line
 * and repeat. RunLabJob runs one job on a given experiment, and its record must depend on that job
 * alone. TheoryOf gives the model's n, k, log K and t½, which the simulated runs are held against.
 */
#include "analysis/lab.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "analysis/theory.hpp"

namespace polycryst::analysis {
namespace {

using store::SlotMode;

// Builds conditions with the plate always off, so the expected values below differ only in mode,
// nuclei, height and field scale.
sim::RunConditions Conditions(SlotMode mode, int nuclei, int height, int fieldScale) {
  return {mode, nuclei, height, fieldScale, sim::Plate::Off};
}

// Sporadic runs take no nuclei count or height, so only the rate set afterwards tells them apart.
sim::RunConditions Sporadic(double rate, int fieldScale) {
  sim::RunConditions run = Conditions(SlotMode::Sporadic, 0, 0, fieldScale);
  run.rate = rate;
  return run;
}

TEST(ParseLabLines, OneConditionPerLine) {
  const LabParseResult r = ParseLabLines(
      "\xef\xbb\xbf# a lab, as an editor may save it\n"
      "spherulite:25\n"
      "\n"
      "  cylindrite:100:10\tfield=500   # thin needles\r\n"
      "field=2000 spherulite:7\n"
      "   # nothing\n"
      "cylindrite:1:180\n"
      "sporadic:2.5 field=500");  // the last line needs no line break
  ASSERT_FALSE(r.error) << r.error->Message();
  ASSERT_EQ(r.lines.size(), 5u);
  // The field word sets the scale as field/500: no field word gives 2, field=500 gives 1 and
  // field=2000 gives 4, and the word may stand before or after the run.
  EXPECT_EQ(r.lines[0].conditions, Conditions(SlotMode::Spherulite, 25, 0, 2));
  EXPECT_EQ(r.lines[1].conditions, Conditions(SlotMode::Cylindrite, 100, 10, 1));
  EXPECT_EQ(r.lines[2].conditions, Conditions(SlotMode::Spherulite, 7, 0, 4));
  EXPECT_EQ(r.lines[3].conditions, Conditions(SlotMode::Cylindrite, 1, 180, 2));
  EXPECT_EQ(r.lines[4].conditions, Sporadic(2.5, 1));
  const int lineNumbers[] = {2, 4, 5, 7};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r.lines[i].lineNumber, lineNumbers[i]);
}

// The first bad line, by its number, and one reason; no lines with it.
TEST(ParseLabLines, TheFirstBadLineAndWhy) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"spherulite:25\nspherulite:50\nspherulite:0\nspherulite:-1",
       "line 3: 'spherulite:0': the number of nuclei N must be an integer from 1 to 2500"},
      {"cylindrite:25:181", "line 1: 'cylindrite:25:181': the cylindrite height H must be an integer from 1 to 180"},
      {"spherulite:25\n\n\n\nspherulite:25 feild=500", "line 5: unknown word 'feild=500'"},
      {"spherulite:25\nspherulite:25 field=750", "line 2: field must be 500, 1000 or 2000"},
      {"spherulite:25 field=", "line 1: field must be 500, 1000 or 2000"},
      {"field=500 spherulite:25 field=500", "line 1: field= given twice"},
      {"spherulite:25\nfield=500 # the run is missing",
       "line 2: no run: a line holds spherulite:N, cylindrite:N:H or sporadic:I"},
      {"spherulite:25 spherulite:50", "line 1: two runs, 'spherulite:25' and 'spherulite:50': one run per line"},
      {"dendrite:5", "line 1: unknown word 'dendrite:5': a run is spherulite:N, cylindrite:N:H or sporadic:I"},
      {"Spherulite:5", "line 1: unknown word 'Spherulite:5': a run is spherulite:N, cylindrite:N:H or sporadic:I"},
      {"spherulite:\x1b[2J", "line 1: 'spherulite:\\x1b[2J': the number of nuclei N must be an integer from 1 to 2500"},
      {"sporadic:200", "line 1: 'sporadic:200': the nucleation rate I must be a number from 0.1 to 100"},
      {"", "no run: a lab has one run per line, such as spherulite:25"},
      {"# only a comment\n\n", "no run: a lab has one run per line, such as spherulite:25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const LabParseResult r = ParseLabLines(c.text);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->Message(), c.message);
    // A failed parse returns none of the lines, not even the good ones before the bad line.
    EXPECT_TRUE(r.lines.empty());
  }
  EXPECT_EQ(ParseLabLines("\n\nspherulite:0").error->lineNumber, 3);
  // When the text holds no run at all, the error belongs to no line, so its number is 0.
  EXPECT_EQ(ParseLabLines("").error->lineNumber, 0);
}

TEST(ParseLabLines, TheDefaultLabIsTheReadmes) {
  EXPECT_TRUE(DefaultLabLines().starts_with("# "));
  const LabParseResult r = ParseLabLines(DefaultLabLines());
  ASSERT_FALSE(r.error);
  // The default text opens with a comment and parses to five spherulite counts and two cylindrite
  // heights, all at field scale 2.
  const sim::RunConditions expected[] = {
      Conditions(SlotMode::Spherulite, 25, 0, 2),   Conditions(SlotMode::Spherulite, 50, 0, 2),
      Conditions(SlotMode::Spherulite, 100, 0, 2),  Conditions(SlotMode::Spherulite, 200, 0, 2),
      Conditions(SlotMode::Spherulite, 400, 0, 2),  Conditions(SlotMode::Cylindrite, 100, 10, 2),
      Conditions(SlotMode::Cylindrite, 100, 40, 2),
  };
  ASSERT_EQ(r.lines.size(), std::size(expected));
  for (std::size_t i = 0; i < r.lines.size(); ++i) EXPECT_EQ(r.lines[i].conditions, expected[i]) << i;
}

// A small lab in the small field: two conditions, three repeats each, the seeds across
// their wrap.
LabSetup SmallLab() {
  LabSetup lab;
  lab.lines = ParseLabLines("spherulite:20 field=500\ncylindrite:15:10 field=500").lines;
  lab.repeats = 3;
  // Seed 4294967295 makes the three repeats run on seeds 4294967295, 0 and 1, so the wrap past the
  // top of uint32 is tested.
  lab.seed = 4294967295u;
  return lab;
}

// Whatever ran before on the same experiment, and in whatever order: each job gives the
// record of its line, repeat and seed alone.
TEST(RunLabJob, AJobsRecordDependsOnTheJobAlone) {
  const LabSetup lab = SmallLab();
  ASSERT_EQ(LabJobCount(lab), 6);
  std::vector<RunRecord> alone;
  for (int j = 0; j < LabJobCount(lab); ++j) {
    runs::Experiment fresh(1);
    const LabJobResult result = RunLabJob(fresh, lab, j);
    ASSERT_EQ(result.start, sim::StartResult::Accepted);
    alone.push_back(result.record);
  }
  const std::uint32_t seeds[] = {4294967295u, 0u, 1u};
  for (int j = 0; j < 6; ++j) {
    EXPECT_EQ(alone[j].run, j / 3 + 1);
    EXPECT_EQ(alone[j].repeat, j % 3 + 1);
    EXPECT_EQ(alone[j].seed, seeds[j % 3]);
    EXPECT_EQ(alone[j].conditions, lab.lines[j / 3].conditions);
  }
  EXPECT_NE(alone[0].figures, alone[1].figures);  // the seeds do differ

  // The shared experiment differs in size, has a larger run behind it, other fit limits and the
  // plain step, and it takes the jobs in scrambled order. It must still give each job the record
  // of a fresh experiment, so a job has to reset all of this state itself.
  runs::Experiment shared(2);
  shared.RunToEnd(Conditions(SlotMode::Spherulite, 300, 0, 2));  // a larger field before, other fit limits
  shared.SetFitLimits(0.3, 0.9);
  shared.UsePlainStep(true);
  for (int j : {5, 2, 3, 0, 4, 1}) {
    SCOPED_TRACE(j);
    EXPECT_EQ(RunLabJob(shared, lab, j).record, alone[j]);
  }
}

// The setup's fit limits are the fit's: a lower limit changes n, not what the run was.
TEST(RunLabJob, TheFitTakesTheSetupsLimits) {
  LabSetup lab = SmallLab();
  runs::Experiment e(1);
  // The same experiment is reused, so the second job must write the setup's limits into the store.
  const RunRecord plain = RunLabJob(e, lab, 0).record;
  lab.fitFrom = 0.3;
  lab.fitLimit = 0.95;
  const RunRecord narrow = RunLabJob(e, lab, 0).record;
  EXPECT_EQ(e.Store().FitLowerLimit, 0.3);
  EXPECT_EQ(e.Store().FitUpperLimit, 0.95);
  // Only the fit range changes, so the times read from the run stay equal while the fitted
  // exponent moves.
  EXPECT_EQ(narrow.figures.tend, plain.figures.tend);
  EXPECT_EQ(narrow.figures.tHalf, plain.figures.tHalf);
  ASSERT_TRUE(narrow.figures.n && plain.figures.n);
  EXPECT_NE(*narrow.figures.n, *plain.figures.n);
}

// The runs against the model: log K at the theory's n and t½ near the theory's, for
// both modes (the cylindrites' t½ in this field lies past the step limit: none).
TEST(RunLabJob, TheRunsAgreeWithTheTheory) {
  LabSetup lab;
  lab.lines = ParseLabLines(
                  "spherulite:100 field=500\ncylindrite:100:40 field=500\ncylindrite:15:10 field=500\n"
                  "sporadic:20 field=500")
                  .lines;
  lab.repeats = 3;
  runs::Experiment e(1);
  for (int j = 0; j < LabJobCount(lab); ++j) {
    const RunRecord r = RunLabJob(e, lab, j).record;
    SCOPED_TRACE(::testing::Message() << "line " << r.run << " repeat " << r.repeat);
    const AvramiTheory theory = TheoryOf(r.conditions);
    ASSERT_TRUE(r.figures.logKFixedN);
    EXPECT_NEAR(*r.figures.logKFixedN, theory.logK, 0.1);
    EXPECT_NEAR(*r.figures.n, theory.n, 0.15);
    // A t½ past the step limit is never reached by the run, so the record must leave it empty.
    if (theory.tHalf < sim::StepLimitOf(1)) {
      ASSERT_TRUE(r.figures.tHalf);
      EXPECT_NEAR(*r.figures.tHalf / theory.tHalf, 1.0, 0.1);
    } else {
      EXPECT_FALSE(r.figures.tHalf);
    }
  }
}

TEST(TheoryOf, TheModelsFigures) {
  struct Case {
    sim::RunConditions run;
    double n, k;
  };
  const double pi = std::numbers::pi;
  // A field scale s gives a field of (500 s)² cells. Spherulites have n 2 and k = πN/area,
  // cylindrites n 1 and k = 2HN/area, and sporadic runs n 3 and k = πI·10⁻⁶/3. For example,
  // spherulite:25 at scale 2 gives π·25/10⁶ ≈ 7.85·10⁻⁵.
  const Case cases[] = {
      {Conditions(SlotMode::Spherulite, 25, 0, 2), 2, pi * 25 / 1e6},
      {Conditions(SlotMode::Spherulite, 400, 0, 1), 2, pi * 400 / 250000},
      {Conditions(SlotMode::Cylindrite, 100, 10, 2), 1, 2.0 * 10 * 100 / 1e6},
      {Conditions(SlotMode::Cylindrite, 7, 180, 4), 1, 2.0 * 180 * 7 / 4e6},
      {Sporadic(1.0, 2), 3, pi * 1e-6 / 3},  // per cell and time unit: the field does not count
      {Sporadic(20.0, 4), 3, pi * 20e-6 / 3},
      {Sporadic(0.1, 1), 3, pi * 0.1e-6 / 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k);
    const AvramiTheory t = TheoryOf(c.run);
    EXPECT_EQ(t.n, c.n);
    EXPECT_DOUBLE_EQ(t.k, c.k);
    EXPECT_DOUBLE_EQ(std::pow(10.0, t.logK), c.k);
    EXPECT_NEAR(1 - std::exp(-c.k * std::pow(t.tHalf, c.n)), 0.5, 1e-12);  // X(t½) = 0.5
  }
}

}  // namespace
}  // namespace polycryst::analysis
