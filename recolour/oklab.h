#pragma once

#include "image/color.h"

namespace tinct {

// A colour in the OKLab space: perceived lightness L in [0, 1] and the two opponent axes a
// (green to red) and b (blue to yellow). Equal distances look about equally different, which is
// what comparing and shifting shades of a ramp needs; RGB and HSV distances do not.
struct TOkLab {
  double L = 0;
  double a = 0;
  double b = 0;
};

// The same colour in polar form: lightness, chroma (distance from grey) and hue in radians,
// in (-pi, pi].
struct TOkLch {
  double L = 0;
  double C = 0;
  double h = 0;
};

TOkLab OkLabFromColor(TColor c);
TOkLch OkLchFromOkLab(const TOkLab& lab);
TOkLab OkLabFromOkLch(const TOkLch& lch);
inline TOkLch OkLchFromColor(TColor c) {
  return OkLchFromOkLab(OkLabFromColor(c));
}

// Whether the colour lies inside the sRGB cube (with a hair of slack for rounding).
bool OkLabInSrgb(const TOkLab& lab);

// The nearest 8-bit sRGB colour: each channel rounded after clamping to [0, 1].
TColor ColorFromOkLab(const TOkLab& lab);

// The colour made to fit sRGB by giving up chroma only: lightness clamped to [0, 1], hue kept,
// and the largest chroma up to `lch.C` that lands inside the cube.
TColor ColorFromOkLchFitted(TOkLch lch);

// The smallest difference between two hues, in radians, signed so that a + HueDelta(a, b) is b.
double HueDelta(double from, double to);

}  // namespace tinct
