#include "recolour/oklab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tinct {
namespace {

// Values published with the space's definition, to four decimals.
TEST(OkLabTest, MatchesPublishedValues) {
  struct Case {
    TColor colour;
    double L, a, b;
  };
  const Case cases[] = {
      {MakeColor(255, 255, 255), 1.0, 0.0, 0.0},
      {MakeColor(0, 0, 0), 0.0, 0.0, 0.0},
      {MakeColor(255, 0, 0), 0.6280, 0.2249, 0.1258},
      {MakeColor(0, 255, 0), 0.8664, -0.2339, 0.1795},
      {MakeColor(0, 0, 255), 0.4520, -0.0325, -0.3115},
  };
  for (const auto& c : cases) {
    const TOkLab lab = OkLabFromColor(c.colour);
    EXPECT_NEAR(lab.L, c.L, 1e-4) << std::hex << c.colour;
    EXPECT_NEAR(lab.a, c.a, 1e-4) << std::hex << c.colour;
    EXPECT_NEAR(lab.b, c.b, 1e-4) << std::hex << c.colour;
  }
}

TEST(OkLabTest, EveryColourOfACoarseGridComesBackExactly) {
  for (int r = 0; r < 256; r += 15) {
    for (int g = 0; g < 256; g += 17) {
      for (int b = 0; b < 256; b += 5) {
        const TColor c = MakeColor(uint8_t(r), uint8_t(g), uint8_t(b));
        const TOkLab lab = OkLabFromColor(c);
        ASSERT_TRUE(OkLabInSrgb(lab));
        ASSERT_EQ(ColorFromOkLab(OkLabFromOkLch(OkLchFromOkLab(lab))), c);
      }
    }
  }
}

TEST(OkLabTest, AColourOutsideSrgbGivesUpChromaOnly) {
  // A saturated cyan asked of a light lightness cannot be shown; the fit keeps L and h.
  const TOkLch wanted{0.9, 0.3, 3.3};
  ASSERT_FALSE(OkLabInSrgb(OkLabFromOkLch(wanted)));
  const TOkLch got = OkLchFromColor(ColorFromOkLchFitted(wanted));
  EXPECT_NEAR(got.L, 0.9, 0.01);
  EXPECT_LT(got.C, 0.3);
  EXPECT_NEAR(HueDelta(got.h, wanted.h), 0.0, 0.05);
  // Lightness beyond the ends is clamped to white and black.
  EXPECT_EQ(ColorFromOkLchFitted({1.4, 0.2, 1.0}), MakeColor(255, 255, 255));
  EXPECT_EQ(ColorFromOkLchFitted({-0.2, 0.2, 1.0}), MakeColor(0, 0, 0));
}

TEST(OkLabTest, HueDeltaTakesTheShortWayRound) {
  const double pi = std::numbers::pi;
  EXPECT_NEAR(HueDelta(0.1, 0.3), 0.2, 1e-12);
  EXPECT_NEAR(HueDelta(pi - 0.1, -pi + 0.1), 0.2, 1e-12);
  EXPECT_NEAR(HueDelta(-pi + 0.1, pi - 0.1), -0.2, 1e-12);
}

}  // namespace
}  // namespace tinct
