#include "recolour/ramp_finder.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

#include "image/bitmap.h"
#include "image/exceptions.h"
#include "image/palette.h"
#include "recolour/colour_census.h"
#include "recolour/oklab.h"
#include "recolour/ramp_names.h"

namespace tinct {

namespace {

constexpr double kDegree = std::numbers::pi / 180;
// OKLCH hues the light and the shadow of a hue-shifted ramp lean toward.
constexpr double kYellowHue = 110 * kDegree;
// The part of either colour's edge that two shades of a ramp share at the least.
constexpr double kLeastShare = 0.03;
// A colour of this many pixels or fewer is a glint or a dot, not a band, beside bands.
constexpr int64_t kSpeck = 2;
// Colours that meet no shade of their own are chained by colour alone when they fit this well,
// and when there are no more of them than this.
constexpr double kAloneFit = 0.45;
constexpr size_t kMostAlone = 64;

struct Shade {
  uint32_t colour;  // 0x00RRGGBB
  TOkLab lab;
  TOkLch lch;
  double saturation = 0;  // chroma as a share of the most sRGB holds at that lightness and hue
  int64_t pixels = 0;
  int64_t border = 0;  // pixel sides against other visible colours
  int64_t open = 0;    // pixel sides against nothing shown
  int neighbours = 0;  // the colours it meets
  bool frame = false;  // an outline round the sprite: meets most colours, and the surround
};

// The most chroma an sRGB colour of this lightness and hue has.
double MaxChroma(double L, double h) {
  const double a = std::cos(h), b = std::sin(h);
  double lo = 0, hi = 0.4;
  for (int i = 0; i < 16; ++i) {
    const double mid = (lo + hi) / 2;
    (OkLabInSrgb({L, mid * a, mid * b}) ? lo : hi) = mid;
  }
  return lo;
}

// How well `light` follows `dark` as the next lighter shade of one ramp, by colour alone: 0 for
// a step no ramp takes, up to 1.
double ColourFit(const Shade& dark, const Shade& light) {
  const double dL = light.lab.L - dark.lab.L;
  if (dL < 0.012) return 0;
  if (dark.frame || light.frame) return 0;
  const double minC = std::min(dark.lch.C, light.lch.C), maxC = std::max(dark.lch.C, light.lch.C);
  // A grey next to a colour of plain chroma is two surfaces. Chroma is measured against what the
  // lightness allows: near white and near black even a strong colour has little.
  const double minS = std::min(dark.saturation, light.saturation);
  const double maxS = std::max(dark.saturation, light.saturation);
  if (minS < 0.08 && maxS > 0.3 && maxC > 0.05) return 0;
  // Near white or black the share says little: a near-grey there beside a strong colour is a
  // highlight or an outline, not the next shade.
  if (minC < 0.02 && maxC > 6 * minC && maxC > 0.08) return 0;
  double cost = 0;
  if (maxC >= 0.025) {
    // Lights lean toward yellow, shadows away from it: a step toward yellow costs half.
    const double dh = HueDelta(dark.lch.h, light.lch.h);
    const double toYellow = HueDelta(dark.lch.h, kYellowHue);
    const double turn = std::abs(dh) * (dh * toYellow > 0 ? 0.5 : 1.0);
    // A hue is only as sure as its chroma.
    const double hueCost = turn / (25 * kDegree) * std::min(1.0, minC / 0.05);
    const double chromaCost =
        std::abs(std::log((light.saturation + 0.05) / (dark.saturation + 0.05))) / 0.8;
    cost += hueCost * hueCost + chromaCost * chromaCost;
  } else {
    const double dab = std::hypot(light.lab.a - dark.lab.a, light.lab.b - dark.lab.b);
    cost += (dab / 0.02) * (dab / 0.02);
  }
  // Shades an artist tells apart differ by a clear step, and not by half the scale.
  const double gap = std::max(0.0, dL - 0.18) / 0.08;
  const double near = std::max(0.0, 0.05 - dL) / 0.025;
  cost += gap * gap + near * near;
  return cost > 6 ? 0 : std::exp(-cost);
}

struct Link {
  double score;
  int dark, light;
};

// Chains of shades, darkest first: each colour takes at most one lighter and one darker
// neighbour, the best-scored links first.
std::vector<std::vector<int>> ChainShades(const std::vector<Shade>& shades,
                                          const TColourCensus& census) {
  std::vector<Link> links;
  for (const TColourCensus::Touch& t : census.touches) {
    int dark = t.a, light = t.b;
    if (shades[size_t(dark)].lab.L > shades[size_t(light)].lab.L) std::swap(dark, light);
    const double fit = ColourFit(shades[size_t(dark)], shades[size_t(light)]);
    if (fit <= 0) continue;
    // Bands share much of their edges; a surface meets another only along a part of its own,
    // and an outline meets every surface along a small part of its own.
    const double darkShare = double(t.sides) / double(shades[size_t(dark)].border);
    const double lightShare = double(t.sides) / double(shades[size_t(light)].border);
    if (std::min(darkShare, lightShare) < kLeastShare) continue;
    links.push_back({std::sqrt(darkShare * lightShare) * fit, dark, light});
  }
  // Ties go by colour, so that neither pixel order nor palette order decides.
  std::sort(links.begin(), links.end(), [&](const Link& p, const Link& q) {
    return std::tie(q.score, shades[size_t(p.dark)].colour, shades[size_t(p.light)].colour) <
           std::tie(p.score, shades[size_t(q.dark)].colour, shades[size_t(q.light)].colour);
  });
  const size_t n = shades.size();
  std::vector<int> next(n, -1), prev(n, -1);
  for (const Link& l : links) {
    if (next[size_t(l.dark)] != -1 || prev[size_t(l.light)] != -1) continue;
    next[size_t(l.dark)] = l.light;
    prev[size_t(l.light)] = l.dark;
  }
  // Shades drawn as lines and dots rather than bands may never meet: a colour left alone is
  // chained by colour only, to another or to a chain's end, where it fits well. A sprite has few
  // of them; past a bound they stay alone, keeping the whole near-linear in colours.
  const auto usable = [&](size_t i) { return !shades[i].frame && shades[i].pixels > kSpeck; };
  std::vector<int> alone, ends;
  for (size_t i = 0; i < n; ++i) {
    if (!usable(i) || (next[i] != -1 && prev[i] != -1)) continue;
    (next[i] == -1 && prev[i] == -1 ? alone : ends).push_back(int(i));
  }
  if (alone.size() <= kMostAlone) {
    std::vector<Link> loose;
    for (int a : alone) {
      for (const std::vector<int>* others : {&alone, &ends}) {
        for (int b : *others) {
          const bool aDark = shades[size_t(a)].lab.L < shades[size_t(b)].lab.L;
          const int dark = aDark ? a : b, light = aDark ? b : a;
          if (dark == light || next[size_t(dark)] != -1 || prev[size_t(light)] != -1) continue;
          const double fit = ColourFit(shades[size_t(dark)], shades[size_t(light)]);
          if (fit >= kAloneFit) loose.push_back({fit, dark, light});
        }
      }
    }
    std::sort(loose.begin(), loose.end(), [&](const Link& p, const Link& q) {
      return std::tie(q.score, shades[size_t(p.dark)].colour, shades[size_t(p.light)].colour) <
             std::tie(p.score, shades[size_t(q.dark)].colour, shades[size_t(q.light)].colour);
    });
    for (const Link& l : loose) {
      if (next[size_t(l.dark)] != -1 || prev[size_t(l.light)] != -1) continue;
      next[size_t(l.dark)] = l.light;
      prev[size_t(l.light)] = l.dark;
    }
  }
  std::vector<std::vector<int>> chains;
  for (size_t i = 0; i < n; ++i) {
    if (prev[i] != -1) continue;
    std::vector<int> chain;
    for (int s = int(i); s != -1; s = next[size_t(s)]) chain.push_back(s);
    chains.push_back(std::move(chain));
  }
  return chains;
}

// The steps of a ramp are much alike, and each shade covers a band; a colour at either end of a
// chain whose step is far longer or shorter than the rest, or that covers a speck where the other
// shades cover bands, is a colour of another kind against the ramp's end: an outline under the
// darkest shade, a glint on the lightest.
void TrimOddEnds(std::vector<int>& chain, const std::vector<Shade>& shades, std::vector<int>& cut) {
  const auto step = [&](size_t i) {
    return shades[size_t(chain[i + 1])].lab.L - shades[size_t(chain[i])].lab.L;
  };
  const auto median = [](std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
    return values[values.size() / 2];
  };
  const auto odd = [&](size_t end, size_t from, size_t to) {
    std::vector<double> rest, pixels;
    for (size_t i = from; i < to; ++i) rest.push_back(step(i));
    for (int c : chain) pixels.push_back(double(shades[size_t(c)].pixels));
    const double typical = median(rest);
    const int64_t own = shades[size_t(end == 0 ? chain.front() : chain.back())].pixels;
    return step(end) > 1.8 * typical + 0.03 || step(end) < 0.4 * typical ||
           (own <= kSpeck && double(own) * 8 < median(pixels));
  };
  while (chain.size() >= 3 && odd(0, 1, chain.size() - 1)) {
    cut.push_back(chain.front());
    chain.erase(chain.begin());
  }
  while (chain.size() >= 3 && odd(chain.size() - 2, 0, chain.size() - 2)) {
    cut.push_back(chain.back());
    chain.pop_back();
  }
}

TColor ColorOf(uint32_t rgb) {
  return BgrxToColor(rgb);
}

}  // namespace

TFoundRamps FindRamps(const TBitmap& image, const TBitmap* alphaMask) {
  const TColourCensus census = TakeColourCensus(image, alphaMask, kMaxFinderColours);
  if (census.tooMany) throw Exception(kTooManyColours);
  std::vector<Shade> shades(census.colours.size());
  for (size_t i = 0; i < shades.size(); ++i) {
    shades[i].colour = census.colours[i];
    shades[i].lab = OkLabFromColor(ColorOf(census.colours[i]));
    shades[i].lch = OkLchFromOkLab(shades[i].lab);
  }
  for (const TColourCensus::Touch& t : census.touches) {
    for (const int c : {t.a, t.b}) {
      shades[size_t(c)].border += t.sides;
      ++shades[size_t(c)].neighbours;
    }
  }
  const int others = int(shades.size()) - 1;
  for (size_t i = 0; i < shades.size(); ++i) {
    Shade& s = shades[i];
    s.open = census.open[i];
    s.pixels = census.pixels[i];
    s.saturation = s.lch.C / std::max(0.005, MaxChroma(s.lab.L, s.lch.h));
    s.frame = s.neighbours >= std::max(4, others / 2) &&
              double(s.open) >= 0.15 * double(s.open + s.border);
  }

  struct Found {
    std::vector<TColor> colours;
    TRampName name;
    double lightness;
  };
  std::vector<Found> ramps;
  std::vector<std::pair<int64_t, uint32_t>> loose;  // pixels, colour
  for (std::vector<int> chain : ChainShades(shades, census)) {
    std::vector<int> cut;
    TrimOddEnds(chain, shades, cut);
    for (int c : cut) loose.emplace_back(census.pixels[size_t(c)], census.colours[size_t(c)]);
    if (chain.size() < 2) {
      loose.emplace_back(census.pixels[size_t(chain[0])], census.colours[size_t(chain[0])]);
      continue;
    }
    Found f;
    for (int s : chain) f.colours.push_back(ColorOf(census.colours[size_t(s)]));
    f.name = NameRamp(f.colours);
    f.lightness = shades[size_t(chain[chain.size() / 2])].lab.L;
    ramps.push_back(std::move(f));
  }
  // List order: around the hue wheel, then skin, brown and grey; darker ramps of a family first.
  std::sort(ramps.begin(), ramps.end(), [](const Found& p, const Found& q) {
    return std::tie(p.name.family, p.lightness, p.colours) <
           std::tie(q.name.family, q.lightness, q.colours);
  });
  // A palette holds 256 colours: ramps past that are left loose, the smallest first to go.
  size_t total = 0;
  std::vector<Found> kept;
  for (Found& f : ramps) {
    if (total + f.colours.size() > kMaxPaletteColours) {
      for (TColor c : f.colours) loose.emplace_back(0, ColorToBgrx(c));
      continue;
    }
    total += f.colours.size();
    kept.push_back(std::move(f));
  }
  std::vector<TRampName> names;
  for (const Found& f : kept) names.push_back(f.name);
  NumberRepeatedNames(names);

  TFoundRamps found;
  std::vector<TRamp> layout;
  for (size_t k = 0; k < kept.size(); ++k) {
    TRamp ramp{names[k].key, names[k].caption, {}, 0};
    for (TColor c : kept[k].colours) {
      ramp.entries.push_back(int(found.palette.colours.size()));
      found.palette.colours.push_back({RedOf(c), GreenOf(c), BlueOf(c), 0});
    }
    layout.push_back(std::move(ramp));
  }
  std::sort(loose.begin(), loose.end(), [](const auto& p, const auto& q) {
    return p.first != q.first ? p.first > q.first : p.second < q.second;
  });
  for (const auto& [count, rgb] : loose) {
    const TColor c = ColorOf(rgb);
    found.loose.push_back(c);
    if (found.palette.colours.size() < kMaxPaletteColours)
      found.palette.colours.push_back({RedOf(c), GreenOf(c), BlueOf(c), 0});
  }
  found.layout = TRampLayout(std::move(layout), {});
  found.palette.name = "found ramps";
  return found;
}

TFoundRamps FindRampsOnPalette(const TBitmap& image, const TBitmap* alphaMask) {
  TFoundRamps found = FindRamps(image, alphaMask);
  const TPalette* palette = image.Image().Indexed() ? image.Palette() : nullptr;
  if (!palette) return found;
  const std::span<const TPaletteEntry> entries = palette->Entries();
  // Every colour a pixel shows is one of the palette's; its first entry stands for it.
  std::vector<TRamp> ramps = found.layout.Ramps();
  for (TRamp& r : ramps) {
    for (int& e : r.entries) {
      const TPaletteEntry& c = found.palette.colours[size_t(e)];
      for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].red == c.red && entries[i].green == c.green && entries[i].blue == c.blue) {
          e = int(i);
          break;
        }
      }
    }
  }
  found.layout = TRampLayout(std::move(ramps), {});
  found.palette.colours.assign(entries.begin(), entries.end());
  for (TPaletteEntry& e : found.palette.colours) e.flags = 0;
  return found;
}

}  // namespace tinct
