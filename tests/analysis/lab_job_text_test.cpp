/*
 * Tests the text form of a lab job's outcome and of a lab setup. Writing a value and reading it
 * back must restore every field, and every double bit for bit. Any text that is cut short or
 * altered anywhere must be refused as a whole. Outcomes come from real jobs run in an experiment
 * and from hand-built ones: doubles that are easy to lose, a refused start, a cancelled job, and a
 * first run with no picture or seed.
 */
#include "analysis/lab_job_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

namespace polycryst::analysis {
namespace {

using Conditions = sim::RunConditions;

// (The web build's library has no std::bit_cast.)
std::uint64_t Bits(double v) {
  // Copying the bytes compares representations, so -0.0 and 0.0 count as different.
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

// Every double of the record and the series, bit for bit (== takes -0 for 0).
void ExpectSameBits(const LabJobOutcome& a, const LabJobOutcome& b) {
  const SlotFigures& fa = a.result.record.figures;
  const SlotFigures& fb = b.result.record.figures;
  EXPECT_EQ(Bits(fa.tend), Bits(fb.tend));
  const auto optionals = [](const SlotFigures& f) {
    return std::vector<std::optional<double>>{f.tStar, f.xStar, f.n, f.logK, f.ndExp, f.tHalf, f.logKFixedN};
  };
  const auto oa = optionals(fa), ob = optionals(fb);
  for (std::size_t i = 0; i < oa.size(); ++i) {
    // Presence is asserted before dereferencing, since reading an empty optional is not allowed.
    ASSERT_EQ(oa[i].has_value(), ob[i].has_value()) << i;
    if (oa[i]) {
      EXPECT_EQ(Bits(*oa[i]), Bits(*ob[i])) << i;
    }
  }
  ASSERT_EQ(a.firstRun.has_value(), b.firstRun.has_value());
  // An outcome without a first run has no series to compare.
  if (!a.firstRun) return;
  const LabLineSeries& sa = a.firstRun->series;
  const LabLineSeries& sb = b.firstRun->series;
  EXPECT_EQ(Bits(sa.n), Bits(sb.n));
  EXPECT_EQ(Bits(sa.logK), Bits(sb.logK));
  ASSERT_EQ(sa.time.size(), sb.time.size());
  for (std::size_t i = 0; i < sa.time.size(); ++i) {
    EXPECT_EQ(Bits(sa.time[i]), Bits(sb.time[i])) << i;
    EXPECT_EQ(Bits(sa.x[i]), Bits(sb.x[i])) << i;
  }
}

LabJobOutcome ReadBack(const LabJobOutcome& outcome) {
  const auto read = ReadLabJobOutcomeText(LabJobOutcomeText(outcome));
  // On failure this returns a default outcome, so the checks that follow fail instead of reading
  // an empty optional.
  EXPECT_TRUE(read);
  return read.value_or(LabJobOutcome{});
}

// A made-up outcome whose doubles are those a careless format loses: the smallest
// subnormal, the largest double, a negative zero, thirds and tenths; a tiny picture.
LabJobOutcome AwkwardOutcome() {
  const double third = 1.0 / 3.0;
  SlotFigures f;
  f.tend = std::numeric_limits<double>::denorm_min();
  f.atStepLimit = true;
  f.tStar = -0.0;
  f.xStar = 0.1;
  f.logK = -third;
  f.ndExp = std::numeric_limits<double>::max();
  f.logKFixedN = 1e-300;
  LabJobOutcome o;
  // Run 2, repeat 1, and the largest 32-bit unsigned seed; the refusal test raises this seed by
  // one.
  o.result.record = {2, 1, 4294967295u, Conditions{store::SlotMode::Cylindrite, 2500, 180, 4, sim::Plate::On}, f};
  LabFirstRun first;
  // Conditions, three times, three X values, n, log K, and a fit over steps 1 to 3. The value 2.0
  // here is what the refusal test finds in the text as 0x1p+1.
  first.series = {o.result.record.conditions, {0.1, 0.2, 0.30000000000000004}, {0.0, third, 1.0}, 2.0, -third, 1, 3};
  // A 2 x 1 picture gives exactly two pixels, so the sizes the refusal test writes, 1 1 and 3 1,
  // no longer match the pixels that follow.
  first.picture = toolkit::Picture(2, 1);
  first.picture.SetPixel(0, 0, {255, 0, 1});
  first.picture.SetPixel(1, 0, {128, 64, 32});
  o.firstRun = first;
  return o;
}

// Outcomes of real jobs and made-up ones: what is read back is what was written.
TEST(LabJobOutcomeText, ReadsBackWhatWasWritten) {
  LabSetup lab;
  lab.lines = ParseLabLines("spherulite:20 field=500\ncylindrite:15:10 field=500\nsporadic:2.5 field=500").lines;
  lab.repeats = 2;
  lab.seed = 7;
  runs::Experiment experiment(1);
  std::vector<LabJobOutcome> outcomes;
  for (const int job : {0, 1, 2, 4}) outcomes.push_back(RunLabJobOutcome(experiment, lab, job));
  // The first repeats of a spherulite, a cylindrite and a sporadic line, whose rate goes too.
  ASSERT_TRUE(outcomes[0].firstRun);
  ASSERT_TRUE(outcomes[2].firstRun);
  ASSERT_TRUE(outcomes[3].firstRun);
  // The rate comes from the line "sporadic:2.5".
  EXPECT_EQ(outcomes[3].result.record.conditions.rate, 2.5);
  ASSERT_FALSE(outcomes[1].firstRun);
  EXPECT_FALSE(outcomes[2].result.record.figures.tStar);  // a cylindrite run has no rate maximum

  LabJobOutcome refused;
  refused.result.start = sim::StartResult::BadRate;
  LabJobOutcome cancelled;
  cancelled.result.cancelled = true;
  LabJobOutcome noPicture = AwkwardOutcome();
  // Empty optional fields, with no picture and no seed, must also come back empty.
  noPicture.firstRun->picture = {};
  noPicture.result.record.seed.reset();
  for (const LabJobOutcome& o :
       {outcomes[0], outcomes[1], outcomes[2], outcomes[3], refused, cancelled, AwkwardOutcome(), noPicture}) {
    SCOPED_TRACE(LabJobOutcomeText(o).substr(0, 300));
    const LabJobOutcome back = ReadBack(o);
    EXPECT_EQ(back.result.start, o.result.start);
    EXPECT_EQ(back.result.cancelled, o.result.cancelled);
    EXPECT_EQ(back.result.record, o.result.record);
    EXPECT_EQ(back.firstRun, o.firstRun);
    ExpectSameBits(back, o);
  }
}

// A text cut short anywhere, or with anything out of place, is refused as a whole.
TEST(LabJobOutcomeText, RefusesAnyOtherText) {
  const std::string text = LabJobOutcomeText(AwkwardOutcome());
  // Every prefix that stops before the last character other than a space or newline must be
  // refused, down to the empty text.
  const std::size_t last = text.find_last_not_of(" \n");
  for (std::size_t length = 0; length <= last; ++length) {
    EXPECT_FALSE(ReadLabJobOutcomeText(text.substr(0, length))) << text.substr(0, length);
  }
  const auto changed = [&](std::string_view from, std::string_view to) {
    std::string t = text;
    const std::size_t at = t.find(from);
    // A replacement whose target is not in the text would test nothing, so each target must be
    // found.
    EXPECT_NE(at, std::string::npos) << from;
    return t.replace(at, from.size(), to);
  };
  // Each must fail: an extra token, changed start and cancelled values, a seed one past 32 bits, a
  // changed conditions field, a first run marked absent while its data follows, picture sizes that
  // disagree with the pixels, a misspelled key, and a number with a trailing character or no
  // number at all.
  for (const std::string& bad :
       {text + " 0", changed("start 0", "start 6"), changed("cancelled 0", "cancelled 2"),
        changed("record 2 1 4294967295", "record 2 1 4294967296"),
        changed("record 2 1 4294967295 2", "record 2 1 4294967295 4"), changed("2500 180 4 1", "2500 180 4 2"),
        changed("first 1", "first 0"), changed("picture 2 1", "picture 1 1"), changed("picture 2 1", "picture 3 1"),
        changed("series", "serie"), changed("0x1p+1", "0x1p+1x"), changed("0x1p+1", "")}) {
    EXPECT_FALSE(ReadLabJobOutcomeText(bad)) << bad;
  }
}

TEST(LabSetupText, ReadsBackWhatWasWrittenAndNothingElse) {
  LabSetup lab;
  // The comment line and the blank line yield no lines but still count in the numbering, which
  // lineNumber is checked against below.
  lab.lines = ParseLabLines("# three\nsporadic:0.3\nspherulite:20 field=500\n\ncylindrite:15:10 field=2000").lines;
  lab.repeats = 1000;
  lab.seed = 4294967295u;
  lab.fitFrom = 0.1 + 0.2;  // 0.30000000000000004: 17 digits tell it from 0.3
  lab.fitLimit = 0.99999;
  const std::string text = LabSetupText(lab);
  const auto back = ReadLabSetupText(text);
  ASSERT_TRUE(back) << text;
  EXPECT_EQ(back->repeats, 1000);
  EXPECT_EQ(back->seed, 4294967295u);
  EXPECT_EQ(Bits(back->fitFrom), Bits(0.1 + 0.2));
  EXPECT_EQ(Bits(back->fitLimit), Bits(0.99999));
  ASSERT_EQ(back->lines.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back->lines[i].conditions, lab.lines[i].conditions);
    EXPECT_EQ(back->lines[i].lineNumber, lab.lines[i].lineNumber);
  }

  const auto changed = [&](std::string_view from, std::string_view to) {
    std::string t = text;
    return t.replace(t.find(from), from.size(), to);
  };
  // Each must fail: no text, the last eight characters cut, one more line than the count says,
  // line counts of 4 or 0 for three lines, repeats changed to 1001, and a misspelled key.
  for (const std::string& bad :
       {std::string(), text.substr(0, text.size() - 8), text + "2 1 1 0 2 0\n", changed("lines 3", "lines 4"),
        changed("lines 3", "lines 0"), changed("repeats 1000", "repeats 1001"), changed("seed", "sead")}) {
    EXPECT_FALSE(ReadLabSetupText(bad)) << bad;
  }
}

}  // namespace
}  // namespace polycryst::analysis
