#include "recolour/ramp_names.h"

#include <cmath>
#include <map>
#include <numbers>

#include "recolour/oklab.h"

namespace tinct {

namespace {

struct HueName {
  double upTo;  // OKLCH hue in degrees, [0, 360)
  const char* key;
  const char* caption;
};

// Hue bands around the wheel, named by the colour each holds at full chroma (pure red lies at
// 29 degrees, yellow at 110, green at 142, blue at 264, magenta at 328).
constexpr HueName kHues[] = {
    {12, "pink", "ピンク"},  {48, "red", "赤"},     {80, "orange", "オレンジ"},
    {122, "yellow", "黄色"}, {172, "green", "緑"},  {228, "cyan", "水色"},
    {282, "blue", "青"},     {318, "purple", "紫"}, {360, "pink", "ピンク"},
};
constexpr int kGreyFamily = 100;

}  // namespace

TRampName NameRamp(const std::vector<TColor>& shades) {
  if (shades.empty()) return {"grey", "灰色", kGreyFamily};
  // The middle shades carry a ramp's colour: the ends drift toward black, white and the hue shift.
  double a = 0, b = 0, L = 0;
  const size_t first = shades.size() / 4, last = shades.size() - shades.size() / 4;
  for (size_t i = first; i < last; ++i) {
    const TOkLab lab = OkLabFromColor(shades[i]);
    a += lab.a;
    b += lab.b;
    L += lab.L;
  }
  const double n = double(last - first);
  const TOkLch lch = OkLchFromOkLab({L / n, a / n, b / n});
  if (lch.C < 0.03) return {"grey", "灰色", kGreyFamily};
  double degrees = lch.h * 180 / std::numbers::pi;
  if (degrees < 0) degrees += 360;
  // Skin and brown are orange and red of little chroma, told apart by lightness.
  if (degrees >= 25 && degrees < 85 && lch.C < 0.13) {
    if (lch.L >= 0.6) return {"skin", "肌", kGreyFamily - 2};
    if (lch.C < 0.11) return {"brown", "茶色", kGreyFamily - 1};
  }
  int family = 0;
  for (const HueName& h : kHues) {
    // The band past magenta wraps round to the first: one family.
    if (degrees < h.upTo) return {h.key, h.caption, h.upTo == 360 ? 0 : family};
    ++family;
  }
  return {"pink", "ピンク", 0};
}

void NumberRepeatedNames(std::vector<TRampName>& names) {
  std::map<std::string, int> seen;
  for (TRampName& name : names) {
    const int count = ++seen[name.key];
    if (count == 1) continue;
    name.key += '-';
    name.key += std::to_string(count);
    name.caption += std::to_string(count);
  }
}

}  // namespace tinct
