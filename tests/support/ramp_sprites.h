#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "image/bitmap.h"
#include "image/palette.h"
#include "image/pixel_rows.h"
#include "recolour/oklab.h"

namespace tinct::test {

// Sprites drawn the way pixel artists shade, with the ramps they were drawn in: round and long
// shapes lit from one side in bands of 3-8 shades of 2-7 hue-shifted ramps (greys and skin tones
// among them), dark outlines round the whole and round some shapes, and a few single-pixel
// highlights. Every shade of a ramp shows somewhere; the outline and highlight colours belong to
// no ramp.
struct TRampSprite {
  int width = 0, height = 0;
  std::vector<TColor> pixels;              // row by row; clNone shows nothing
  std::vector<std::vector<TColor>> ramps;  // darkest shade first
};

namespace sprites {

inline constexpr double kDegree = std::numbers::pi / 180;

struct Random {
  std::mt19937 engine;
  explicit Random(uint32_t seed) : engine(seed) {}
  double Uniform(double lo, double hi) { return lo + (hi - lo) * (engine() / 4294967296.0); }
  int Between(int lo, int hi) { return lo + int(engine() % uint32_t(hi - lo + 1)); }
  bool Chance(double p) { return Uniform(0, 1) < p; }
};

// A ramp as an artist builds one: lightness in even steps with some give, the hue turned toward
// blue in the shadows and toward yellow in the lights, the chroma highest in the middle.
inline std::vector<TColor> MakeRamp(Random& r, int shades) {
  enum { kHue, kGrey, kSkin } kind = kHue;
  const double pick = r.Uniform(0, 1);
  if (pick < 0.18)
    kind = kGrey;
  else if (pick < 0.33)
    kind = kSkin;
  double hue = r.Uniform(0, 360) * kDegree, chroma = r.Uniform(0.08, 0.2);
  double dark = r.Uniform(0.2, 0.42), light = r.Uniform(0.78, 0.96);
  double shift = r.Uniform(8, 60) * kDegree;
  if (kind == kGrey) {
    chroma = r.Uniform(0, 0.02);
    shift = 0;
  } else if (kind == kSkin) {
    hue = r.Uniform(40, 70) * kDegree;
    chroma = r.Uniform(0.05, 0.1);
    dark = r.Uniform(0.4, 0.55);
    light = r.Uniform(0.85, 0.96);
    shift = r.Uniform(5, 25) * kDegree;
  }
  // Few shades span less of the lightness scale than many.
  if (shades <= 4) {
    const double middle = (dark + light) / 2, half = r.Uniform(0.15, 0.25);
    dark = std::max(0.15, middle - half);
    light = std::min(0.97, middle + half);
  }
  std::vector<TColor> ramp;
  const double step = (light - dark) / (shades - 1);
  for (int i = 0; i < shades; ++i) {
    const double t = double(i) / (shades - 1) - 0.5;  // -0.5 darkest, 0.5 lightest
    const double L = dark + step * (i + r.Uniform(-0.15, 0.15));
    const double toward = t < 0 ? 264 * kDegree : 110 * kDegree;
    const double h =
        hue + std::clamp(HueDelta(hue, toward), -std::abs(t) * shift, std::abs(t) * shift);
    const double C = chroma * (0.75 + 0.25 * std::sin(std::numbers::pi * (i + 0.5) / shades));
    ramp.push_back(ColorFromOkLchFitted({L, C, h}));
  }
  return ramp;
}

struct Shape {
  bool round = true;
  double cx, cy, rx, ry;
  int ramp;
  bool outlined;
};

inline bool Inside(const Shape& s, int x, int y) {
  const double u = (x + 0.5 - s.cx) / s.rx, v = (y + 0.5 - s.cy) / s.ry;
  return s.round ? u * u + v * v <= 1 : std::abs(u) <= 1 && std::abs(v) <= 1;
}

// The light a point of the shape catches: a lit sphere for a round shape, a cylinder standing
// up for a long one.
inline double Light(const Shape& s, int x, int y, double lx, double ly) {
  double u = (x + 0.5 - s.cx) / s.rx, v = (y + 0.5 - s.cy) / s.ry;
  if (!s.round) v = 0;
  const double z = std::sqrt(std::max(0.0, 1 - u * u - v * v));
  return u * lx + v * ly + z * 0.6;
}

inline bool TryDraw(Random& r, TRampSprite& sprite) {
  const int rampCount = r.Between(2, 7);
  std::vector<TColor> used;
  const auto distinct = [&](TColor c) {
    if (std::find(used.begin(), used.end(), c) != used.end()) return false;
    used.push_back(c);
    return true;
  };
  const TColor outline =
      ColorFromOkLchFitted({r.Uniform(0.08, 0.2), r.Uniform(0, 0.05), r.Uniform(0, 360) * kDegree});
  const TColor highlight = ColorFromOkLchFitted({r.Uniform(0.97, 1.0), r.Uniform(0, 0.03), 1.9});
  if (!distinct(outline) || !distinct(highlight)) return false;
  sprite.ramps.clear();
  for (int k = 0; k < rampCount; ++k) {
    sprite.ramps.push_back(MakeRamp(r, r.Between(3, 8)));
    for (TColor c : sprite.ramps.back()) {
      if (!distinct(c)) return false;
    }
  }
  sprite.width = r.Between(40, 96);
  sprite.height = r.Between(40, 96);
  const int w = sprite.width, h = sprite.height;
  std::vector<Shape> shapes;
  for (int k = 0; k < rampCount; ++k) {
    for (int copies = r.Chance(0.3) ? 2 : 1; copies > 0; --copies) {
      Shape s;
      const int n = int(sprite.ramps[size_t(k)].size());
      s.round = r.Chance(0.65);
      s.rx = std::min(w / 2.0 - 2, r.Uniform(1.6 * n + 3, 2.2 * n + 12));
      s.ry = std::min(h / 2.0 - 2, s.rx * r.Uniform(0.7, 1.4));
      s.cx = r.Uniform(s.rx + 1, w - s.rx - 1);
      s.cy = r.Uniform(s.ry + 1, h - s.ry - 1);
      s.ramp = k;
      s.outlined = r.Chance(0.5);
      shapes.push_back(s);
    }
  }
  const double angle = r.Uniform(200, 250) * kDegree;  // from the upper left, mostly
  const double lx = std::cos(angle) * 0.8, ly = std::sin(angle) * 0.8;
  sprite.pixels.assign(size_t(w) * size_t(h), clNone);
  for (const Shape& s : shapes) {
    const std::vector<TColor>& ramp = sprite.ramps[size_t(s.ramp)];
    double lo = 1e9, hi = -1e9;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (!Inside(s, x, y)) continue;
        lo = std::min(lo, Light(s, x, y, lx, ly));
        hi = std::max(hi, Light(s, x, y, lx, ly));
      }
    }
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (!Inside(s, x, y)) continue;
        const bool rim = !Inside(s, x - 1, y) || !Inside(s, x + 1, y) || !Inside(s, x, y - 1) ||
                         !Inside(s, x, y + 1);
        const double t = (Light(s, x, y, lx, ly) - lo) / std::max(1e-9, hi - lo);
        const int shade = std::min(int(ramp.size()) - 1, int(t * double(ramp.size())));
        sprite.pixels[size_t(y * w + x)] = s.outlined && rim ? outline : ramp[size_t(shade)];
      }
    }
  }
  // The outline round the whole sprite.
  std::vector<TColor> drawn = sprite.pixels;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (drawn[size_t(y * w + x)] != clNone) continue;
      const auto shown = [&](int px, int py) {
        return px >= 0 && py >= 0 && px < w && py < h && drawn[size_t(py * w + px)] != clNone;
      };
      if (shown(x - 1, y) || shown(x + 1, y) || shown(x, y - 1) || shown(x, y + 1))
        sprite.pixels[size_t(y * w + x)] = outline;
    }
  }
  // A glint or two on the lightest shade.
  for (int glints = r.Between(0, 2); glints > 0; --glints) {
    const std::vector<TColor>& ramp = sprite.ramps[size_t(r.Between(0, rampCount - 1))];
    for (int tries = 0; tries < 200; ++tries) {
      const size_t p = size_t(r.Between(0, w * h - 1));
      if (sprite.pixels[p] != ramp.back()) continue;
      sprite.pixels[p] = highlight;
      break;
    }
  }
  // Every shade shows on a few pixels at least, in a band beside the next, as an artist's would.
  const auto touch = [&](TColor a, TColor b) {
    int sides = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (sprite.pixels[size_t(y * w + x)] != a) continue;
        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          const int px = x + dx, py = y + dy;
          if (px >= 0 && py >= 0 && px < w && py < h && sprite.pixels[size_t(py * w + px)] == b)
            ++sides;
        }
      }
    }
    return sides;
  };
  for (const std::vector<TColor>& ramp : sprite.ramps) {
    for (size_t i = 0; i < ramp.size(); ++i) {
      if (std::count(sprite.pixels.begin(), sprite.pixels.end(), ramp[i]) < 3) return false;
      if (i > 0 && touch(ramp[i - 1], ramp[i]) < 2) return false;
    }
  }
  return true;
}

}  // namespace sprites

inline TRampSprite MakeRampSprite(uint32_t seed) {
  sprites::Random r(seed * 2654435761u + 12345);
  TRampSprite sprite;
  while (!sprites::TryDraw(r, sprite)) {
  }
  return sprite;
}

// The sprite as a 32-bit image and an alpha mask (255 where it shows nothing).
inline void RgbaOfSprite(const TRampSprite& sprite, TBitmap& image, TBitmap& mask) {
  image.SetPixelFormat(pf32bit);
  image.SetWidth(sprite.width);
  image.SetHeight(sprite.height);
  mask.SetPixelFormat(pf8bit);
  mask.SetWidth(sprite.width);
  mask.SetHeight(sprite.height);
  for (int y = 0; y < sprite.height; ++y) {
    uint8_t* hidden = mask.ScanLine(y);
    for (int x = 0; x < sprite.width; ++x) {
      const TColor c = sprite.pixels[size_t(y * sprite.width + x)];
      hidden[x] = c == clNone ? 255 : 0;
      WritePixel(image.MutableImage(), x, y, ColorToBgrx(c == clNone ? clBlack : c));
    }
  }
}

// The sprite as an 8-bit palette image whose colours stand in an order shuffled by `seed`, the
// transparent pixels on an entry of their own, and its alpha mask.
inline void IndexedOfSprite(const TRampSprite& sprite, uint32_t seed, TBitmap& image,
                            TBitmap& mask) {
  std::vector<TColor> colours;
  for (TColor c : sprite.pixels) {
    if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
  }
  std::shuffle(colours.begin(), colours.end(), std::mt19937(seed));
  std::vector<TPaletteEntry> entries;
  for (TColor c : colours) {
    const TColor shown = c == clNone ? MakeColor(255, 0, 255) : c;
    entries.push_back({RedOf(shown), GreenOf(shown), BlueOf(shown), 0});
  }
  TBitmap rgba;
  RgbaOfSprite(sprite, rgba, mask);
  image.SetPixelFormat(pf8bit);
  image.SetWidth(sprite.width);
  image.SetHeight(sprite.height);
  image.SetPalette(CreatePalette(entries));
  for (int y = 0; y < sprite.height; ++y) {
    uint8_t* row = image.ScanLine(y);
    for (int x = 0; x < sprite.width; ++x) {
      const TColor c = sprite.pixels[size_t(y * sprite.width + x)];
      row[x] = uint8_t(std::find(colours.begin(), colours.end(), c) - colours.begin());
    }
  }
}

}  // namespace tinct::test
