#include "analysis/statistics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace polycryst::analysis {
namespace {

TEST(Describe, MeanSampleDeviationAndRange) {
  struct Case {
    std::vector<double> values;
    int count;
    double mean;
    std::optional<double> sd, se;
    double min, max;
  };
  const Case cases[] = {
      // mean 7/3; squares 16/9 + 1/9 + 25/9 = 42/9, over m - 1 = 2: 7/3; se = sd / sqrt(3).
      {{1, 4, 2}, 3, 7.0 / 3, std::sqrt(7.0 / 3), std::sqrt(7.0 / 9), 1, 4},
      {{-2, -2}, 2, -2, 0.0, 0.0, -2, -2},
      {{5}, 1, 5, std::nullopt, std::nullopt, 5, 5},  // no spread from one value
  };
  for (const Case& c : cases) {
    const Spread s = Describe(c.values);
    EXPECT_EQ(s.count, c.count);
    EXPECT_DOUBLE_EQ(s.mean, c.mean);
    ASSERT_EQ(s.sd.has_value(), c.sd.has_value());
    if (c.sd) {
      EXPECT_DOUBLE_EQ(*s.sd, *c.sd);
    }
    ASSERT_EQ(s.se.has_value(), c.se.has_value());
    if (c.se) {
      EXPECT_DOUBLE_EQ(*s.se, *c.se);
    }
    EXPECT_EQ(s.min, c.min);
    EXPECT_EQ(s.max, c.max);
  }
  EXPECT_EQ(Describe({}).count, 0);
}

// Plain sums round these above their largest value: 0.1 + 0.1 + 0.1 is 0.30000000000000004,
// and twenty repeats of one X* gave a mean 2 ulps above it and an sd of 2.3e-16.
TEST(Describe, EqualValuesGiveExactlyThatValueAndTheMeanStaysWithinTheRange) {
  const double x = 0.763996;
  const std::vector<double> cases[] = {
      {0.1, 0.1, 0.1},
      std::vector<double>(20, x),
      std::vector<double>(1000, 1e300),  // a plain sum would overflow
      {x, std::nextafter(x, 1.0), x, std::nextafter(x, 1.0), std::nextafter(x, 1.0)},
  };
  for (const std::vector<double>& values : cases) {
    SCOPED_TRACE(::testing::Message() << values.size() << " values from " << values[0]);
    const Spread s = Describe(values);
    EXPECT_GE(s.mean, s.min);
    EXPECT_LE(s.mean, s.max);
    if (s.min == s.max) {
      EXPECT_EQ(s.mean, values[0]);
      EXPECT_EQ(s.sd, 0.0);
    }
  }
}

}  // namespace
}  // namespace polycryst::analysis
