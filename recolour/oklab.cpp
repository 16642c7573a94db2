/*
 * Converts between 8-bit sRGB colours and OKLab or OKLCH. A colour is decoded to linear light
 * through a lookup table, passed through the OKLab matrices with a cube root between them, and
 * converted back the reverse way. On the way back, channels are clamped and rounded to bytes.
 * Fitting a colour to the sRGB cube searches chroma by bisection, using the gamut test.
 */
#include "recolour/oklab.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tinct {

namespace {

// sRGB's transfer curve as a table: 256 inputs are all a colour channel can be.
const std::array<double, 256>& LinearOfByte() {
  // Built once, on the first call; a function-local static's initialisation runs only once, even
  // across threads.
  static const std::array<double, 256> table = [] {
    std::array<double, 256> t{};
    for (int i = 0; i < 256; ++i) {
      const double v = i / 255.0;
      // This is the standard sRGB decoding curve, with a linear segment near black and a 2.4 power
      // above it.
      t[i] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    return t;
  }();
  return table;
}

double EncodeSrgb(double linear) {
  return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

// Applies the inverse of the matrices in OkLabFromColor, cubing in between; the result may fall
// outside [0, 1] when the colour lies outside sRGB.
std::array<double, 3> LinearFromOkLab(const TOkLab& c) {
  const double l = c.L + 0.3963377774 * c.a + 0.2158037573 * c.b;
  const double m = c.L - 0.1055613458 * c.a - 0.0638541728 * c.b;
  const double s = c.L - 0.0894841775 * c.a - 1.2914855480 * c.b;
  const double l3 = l * l * l;
  const double m3 = m * m * m;
  const double s3 = s * s * s;
  return {+4.0767416621 * l3 - 3.3077115913 * m3 + 0.2309699292 * s3,
          -1.2684380046 * l3 + 2.6097574011 * m3 - 0.3413193965 * s3,
          -0.0041960863 * l3 - 0.7034186147 * m3 + 1.7076147010 * s3};
}

uint8_t ByteOfLinear(double linear) {
  // The first clamp keeps pow away from negative bases, which would give NaN. As an example, an
  // encoded value of 0.5 gives 127.5, which lround turns into 128.
  const double v = std::clamp(EncodeSrgb(std::clamp(linear, 0.0, 1.0)), 0.0, 1.0);
  return uint8_t(std::lround(v * 255.0));
}

}  // namespace

TOkLab OkLabFromColor(TColor c) {
  const auto& lin = LinearOfByte();
  const double r = lin[RedOf(c)];
  const double g = lin[GreenOf(c)];
  const double b = lin[BlueOf(c)];
  const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
          1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

TOkLch OkLchFromOkLab(const TOkLab& lab) {
  // atan2 returns the hue in (-pi, pi], and for an exact grey (a = b = 0) the hue comes out as 0.
  return {lab.L, std::hypot(lab.a, lab.b), std::atan2(lab.b, lab.a)};
}

TOkLab OkLabFromOkLch(const TOkLch& lch) {
  return {lch.L, lch.C * std::cos(lch.h), lch.C * std::sin(lch.h)};
}

bool OkLabInSrgb(const TOkLab& lab) {
  // This slack lets colours made from bytes pass, even though the matrices leave rounding error of
  // that size.
  constexpr double kSlack = 1e-6;
  for (double v : LinearFromOkLab(lab)) {
    if (v < -kSlack || v > 1 + kSlack) return false;
  }
  return true;
}

TColor ColorFromOkLab(const TOkLab& lab) {
  const auto rgb = LinearFromOkLab(lab);
  return MakeColor(ByteOfLinear(rgb[0]), ByteOfLinear(rgb[1]), ByteOfLinear(rgb[2]));
}

TColor ColorFromOkLchFitted(TOkLch lch) {
  lch.L = std::clamp(lch.L, 0.0, 1.0);
  lch.C = std::max(lch.C, 0.0);
  if (OkLabInSrgb(OkLabFromOkLch(lch))) return ColorFromOkLab(OkLabFromOkLch(lch));
  // Chroma in the cube shrinks monotonically towards grey along a line of fixed lightness and
  // hue, so halving the interval finds the edge; 40 steps are far below one 8-bit step.
  double inside = 0;
  double outside = lch.C;
  for (int i = 0; i < 40; ++i) {
    const double mid = (inside + outside) / 2;
    if (OkLabInSrgb(OkLabFromOkLch({lch.L, mid, lch.h}))) {
      inside = mid;
    } else {
      outside = mid;
    }
  }
  return ColorFromOkLab(OkLabFromOkLch({lch.L, inside, lch.h}));
}

double HueDelta(double from, double to) {
  // std::remainder gives a value in [-pi, pi]. For example, going from 170 degrees to -170 degrees
  // gives -340 degrees, which becomes 20 degrees.
  double d = std::remainder(to - from, 2 * std::numbers::pi);
  // A difference of exactly -pi becomes pi, so the result stays in (-pi, pi].
  if (d <= -std::numbers::pi) d += 2 * std::numbers::pi;
  return d;
}

}  // namespace tinct
