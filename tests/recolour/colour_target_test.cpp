// The ramp built on a colour, held against a computation of its own: OKLab reached through CIE
// XYZ with the space's published matrices, the way back through those matrices inverted here,
// and the fit into sRGB searched on a fine grid of chroma.
#include "recolour/colour_target.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace tinct {
namespace {

using Vec = std::array<double, 3>;
using Mat = std::array<Vec, 3>;

// Each output component is the dot product of row i of m with v.
Vec Mul(const Mat& m, const Vec& v) {
  Vec r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

// Builds the inverse as the adjugate divided by the determinant; for the identity, det is 1 and
// r[0][0] = 1·1 − 0·0 = 1.
Mat Inverse(const Mat& m) {
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  Mat r{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // The cyclic indices pick the 2×2 minor skipping row j and column i, so the cofactor lands
      // transposed and the cyclic order supplies its sign.
      const int a = (j + 1) % 3, b = (j + 2) % 3, c = (i + 1) % 3, d = (i + 2) % 3;
      r[i][j] = (m[a][c] * m[b][d] - m[a][d] * m[b][c]) / det;
    }
  }
  return r;
}

// Maps linear sRGB to CIE XYZ; LchOf and LinearOf chain it with the two matrices below, forward
// and through Inverse.
const Mat kRgbToXyz{{{0.4124564, 0.3575761, 0.1804375},
                     {0.2126729, 0.7151522, 0.0721750},
                     {0.0193339, 0.1191920, 0.9503041}}};
const Mat kXyzToLms{{{0.8189330101, 0.3618667424, -0.1288597137},
                     {0.0329845436, 0.9293118715, 0.0361456387},
                     {0.0482003018, 0.2643662691, 0.6338517070}}};
const Mat kLmsToLab{{{0.2104542553, 0.7936177850, -0.0040720468},
                     {1.9779984951, -2.4285922050, 0.4505937099},
                     {0.0259040371, 0.7827717662, -0.8086757660}}};

struct Lch {
  double L, C, h;
};

// Decodes 8-bit sRGB with the piecewise transfer curve, then goes through XYZ and LMS, takes cube
// roots and reaches OKLab; C is the radius and h the angle in radians of (a, b).
Lch LchOf(int r, int g, int b) {
  auto linear = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  Vec lms = Mul(kXyzToLms, Mul(kRgbToXyz, {linear(r), linear(g), linear(b)}));
  for (double& v : lms) v = std::cbrt(v);
  const Vec lab = Mul(kLmsToLab, lms);
  return {lab[0], std::hypot(lab[1], lab[2]), std::atan2(lab[2], lab[1])};
}

// Linear sRGB of a colour, possibly outside [0, 1].
Vec LinearOf(const Lch& c) {
  // Undoes LchOf step by step: polar back to a and b, cubing in place of the cube root, then the
  // inverted matrices in reverse order.
  Vec lms = Mul(Inverse(kLmsToLab), {c.L, c.C * std::cos(c.h), c.C * std::sin(c.h)});
  for (double& v : lms) v = v * v * v;
  return Mul(Inverse(kRgbToXyz), Mul(Inverse(kXyzToLms), lms));
}

// Keeps L (clamped to [0, 1]) and h, and lowers chroma in steps of 1e-4 until every linear channel
// is within 1e-4 of [0, 1]; a grey (C = 0) is never reduced further.
std::array<int, 3> Fitted(Lch c) {
  c.L = std::clamp(c.L, 0.0, 1.0);
  auto inside = [](const Vec& v) {
    for (double x : v)
      if (x < -1e-4 || x > 1 + 1e-4) return false;
    return true;
  };
  while (c.C > 0 && !inside(LinearOf(c))) c.C = std::max(0.0, c.C - 1e-4);
  std::array<int, 3> rgb{};
  const Vec v = LinearOf(c);
  // Clamps away the tolerated overshoot, re-encodes with the sRGB curve and rounds; linear 1.0
  // gives 1.055 − 0.055 = 1, so 255.
  for (int i = 0; i < 3; ++i) {
    const double x = std::clamp(v[i], 0.0, 1.0);
    const double s = x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1 / 2.4) - 0.055;
    rgb[i] = int(std::lround(s * 255));
  }
  return rgb;
}

// Wraps an angle difference into (−π, π], so 3π/2 becomes −π/2 and the hue offset takes the short
// way round.
double Turn(double d) {
  while (d > std::numbers::pi) d -= 2 * std::numbers::pi;
  while (d <= -std::numbers::pi) d += 2 * std::numbers::pi;
  return d;
}

// The rule written out again: anchor by nearest lightness, offsets in L and h, chroma in
// proportion (the colour's own for a grey anchor).
std::vector<std::array<int, 3>> Expected(const std::vector<std::array<int, 3>>& shades,
                                         std::array<int, 3> colour) {
  const Lch t = LchOf(colour[0], colour[1], colour[2]);
  std::vector<Lch> s;
  for (const auto& c : shades) s.push_back(LchOf(c[0], c[1], c[2]));
  // The strict comparison keeps the earliest shade when two lie equally near the colour's
  // lightness.
  size_t a = 0;
  for (size_t i = 0; i < s.size(); ++i)
    if (std::abs(s[i].L - t.L) < std::abs(s[a].L - t.L)) a = i;
  std::vector<std::array<int, 3>> out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (i == a) {
      out.push_back(colour);
      continue;
    }
    // With a grey anchor the ratio below would divide by almost nothing, so every shade takes the
    // colour's chroma and hue instead.
    const bool grey = s[a].C < 1e-4;
    // Chroma keeps the ramp's proportions: a shade at 0.05 beside an anchor at 0.1, with a colour
    // of chroma 0.2, gets 0.1.
    const double C = grey ? t.C : s[i].C * t.C / s[a].C;
    const double h = grey || s[i].C < 1e-4 ? t.h : t.h + Turn(s[i].h - s[a].h);
    // Lightness keeps each shade's offset from the anchor and may leave [0, 1], which Fitted
    // clamps.
    out.push_back(Fitted({t.L + s[i].L - s[a].L, C, h}));
  }
  return out;
}

TEST(ColourTarget, EachShadeFollowsTheRuleComputedIndependently) {
  struct Case {
    const char* name;
    std::vector<std::array<int, 3>> ramp;
    std::array<int, 3> colour;
  };
  // A red that leans to purple in its shadows and to orange in its lights.
  const std::vector<std::array<int, 3>> red = {{58, 16, 48},  {110, 28, 58},  {170, 42, 52},
                                               {222, 84, 60}, {246, 150, 96}, {252, 214, 160}};
  const std::vector<std::array<int, 3>> grey = {
      {20, 20, 20}, {82, 82, 82}, {150, 150, 150}, {230, 230, 230}};
  const std::vector<std::array<int, 3>> green = {{10, 60, 20}, {30, 140, 50}, {90, 220, 90}};
  const Case cases[] = {
      {"to a blue", red, {51, 102, 255}},
      {"to a dark green", red, {20, 70, 30}},
      {"to a very light yellow: the lights run past white", red, {255, 250, 200}},
      {"a grey ramp takes the colour's chroma", grey, {192, 48, 48}},
      {"to a grey: no chroma anywhere", red, {128, 128, 128}},
      {"to a saturated magenta: shades outside sRGB give up chroma", green, {255, 0, 255}},
  };
  for (const Case& c : cases) {
    std::vector<TColor> shades;
    for (const auto& s : c.ramp)
      shades.push_back(MakeColor(uint8_t(s[0]), uint8_t(s[1]), uint8_t(s[2])));
    const TColor colour =
        MakeColor(uint8_t(c.colour[0]), uint8_t(c.colour[1]), uint8_t(c.colour[2]));
    // Only the ramp's colours and the target reach the code under test; the expected shades come
    // from Expected alone.
    const std::vector<TColor> got = RampOnColour(shades, colour);
    const auto want = Expected(c.ramp, c.colour);
    ASSERT_EQ(got.size(), want.size()) << c.name;
    // Allows one step per channel for rounding differences between the two computations.
    for (size_t i = 0; i < got.size(); ++i) {
      const int channel[] = {RedOf(got[i]), GreenOf(got[i]), BlueOf(got[i])};
      for (int k = 0; k < 3; ++k)
        EXPECT_LE(std::abs(channel[k] - want[i][size_t(k)]), 1) << c.name << ", shade " << i;
    }
  }
}

TEST(ColourTarget, TheAnchorIsExactlyTheColourAndLightnessOrderHolds) {
  std::vector<TColor> shades;
  // Every channel rises with i, so the thirteen shades already run from dark to light.
  for (int i = 0; i < 13; ++i)
    shades.push_back(MakeColor(uint8_t(20 + 18 * i), uint8_t(10 + 15 * i), uint8_t(40 + 12 * i)));
  const TColor colour = MakeColor(30, 160, 120);
  const std::vector<TColor> ramp = RampOnColour(shades, colour);
  ASSERT_EQ(ramp.size(), shades.size());
  // The anchor must come back as the colour itself, not a refit of it.
  EXPECT_NE(std::find(ramp.begin(), ramp.end(), colour), ramp.end());
  // Each shade must be strictly lighter in OKLab than the one before it.
  for (size_t i = 1; i < ramp.size(); ++i) {
    const Lch a = LchOf(RedOf(ramp[i - 1]), GreenOf(ramp[i - 1]), BlueOf(ramp[i - 1]));
    const Lch b = LchOf(RedOf(ramp[i]), GreenOf(ramp[i]), BlueOf(ramp[i]));
    EXPECT_LT(a.L, b.L) << i;
  }
  // An empty ramp gives an empty result even with a colour given.
  EXPECT_TRUE(RampOnColour({}, colour).empty());
}

}  // namespace
}  // namespace tinct
