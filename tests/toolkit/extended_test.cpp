#include "toolkit/extended.hpp"

#include <gtest/gtest.h>

#include <cfloat>

namespace polycryst::toolkit {
namespace {

TEST(ScaledExtent, RoundsAsExtendedPrecisionDoes) {
  struct Case {
    int page, designPage, design, extent;
  };
  // A page of its design size loses one pixel where 1/designPage rounds down.
  for (const Case c : {Case{594, 594, 180, 179}, Case{594, 594, 450, 449}, Case{594, 594, 200, 199},
                       Case{594, 594, 20, 19}, Case{1230, 1230, 300, 300}, Case{1230, 1230, 250, 250},
                       Case{1230, 1230, 350, 350}, Case{2460, 1230, 300, 600}, Case{0, 594, 180, 0},
                       Case{1, 3, 3, 1}}) {
    EXPECT_EQ(ScaledExtent(c.page, c.designPage, c.design), c.extent)
        << c.page << " x (1/" << c.designPage << ") x " << c.design;
  }
}

// Where long double is the x87 format, the hardware is the reference for every page size.
TEST(ScaledExtent, EqualsTheHardwareOnEveryPageSize) {
  if (LDBL_MANT_DIG != 64) GTEST_SKIP() << "long double is not x87 extended here";
  for (const int designPage : {594, 1230, 7, 1000}) {
    for (const int design : {20, 180, 200, 250, 300, 350, 450, 1229}) {
      for (int page = 0; page <= 5000; ++page) {
        const long double scale = page * (1.0L / static_cast<long double>(designPage));
        ASSERT_EQ(ScaledExtent(page, designPage, design), static_cast<int>(scale * design))
            << page << " x (1/" << designPage << ") x " << design;
      }
    }
  }
}

}  // namespace
}  // namespace polycryst::toolkit
