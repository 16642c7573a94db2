// Draws the example sprites: 8-bit BMP files whose palettes follow the ramp layout, so that any
// swap between two named colours shows at once, and an RGBA sprite with its palette file and
// ramp layout. Run: tinct_make_examples <folder>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "image/bitmap.h"
#include "image/palette.h"
#include "recolour/ramp.h"
#include "rgba_example.h"

namespace {

using namespace tinct;

constexpr int kBackground = 0;  // white
constexpr int kOutline = 1;     // near black
constexpr int kHighlight = 2;   // white glint, outside every ramp

// Thirteen shades of each swatch, dark to light, at the entries the ramp layout gives them.
std::vector<TPaletteEntry> RampPalette() {
  std::vector<TPaletteEntry> p(256, TPaletteEntry{255, 0, 255, 0});
  p[kBackground] = {255, 255, 255, 0};
  p[kOutline] = {24, 20, 28, 0};
  p[kHighlight] = {250, 250, 250, 0};
  for (int k = 0; k < kRampCount; ++k) {
    const TRampColour& c = kRampColours[size_t(k)];
    for (int i = 0; i < kShadeCount; ++i) {
      const double t = i / 12.0;
      // Darker than the swatch below the middle, mixed toward white above it.
      auto channel = [&](uint8_t v) {
        const double dark = v * (0.3 + 1.4 * t);
        const double light = v + (255 - v) * (t - 0.5) * 1.2;
        return uint8_t(std::clamp(t < 0.5 ? dark : light, 0.0, 255.0));
      };
      p[size_t(RampEntry(k, i))] = {channel(c.red), channel(c.green), channel(c.blue), 0};
    }
  }
  return p;
}

// A sprite is a function from a pixel to a palette entry, drawn onto a fresh 8-bit Bitmap.
void Draw(const std::string& path, int w, int h, const std::function<int(double, double)>& at) {
  TBitmap b;
  b.SetPixelFormat(pf8bit);
  b.SetWidth(w);
  b.SetHeight(h);
  b.SetPalette(CreatePalette(RampPalette()));
  for (int y = 0; y < h; ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < w; ++x) row[x] = uint8_t(at(x + 0.5, y + 0.5));
  }
  b.SaveToFile(path);
}

// Shade of a sphere point lit from the upper left: 0 (dark) to 12 (light).
int SphereShade(double nx, double ny) {
  const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
  const double lit = std::clamp(-0.5 * nx - 0.6 * ny + 0.62 * nz, 0.0, 1.0);
  return std::clamp(int(lit * 12.99), 0, 12);
}

// Colour `ramp` inside an ellipse (with an outline ring), or -1 outside it.
int Ball(double x, double y, double cx, double cy, double rx, double ry, int ramp) {
  const double nx = (x - cx) / rx, ny = (y - cy) / ry;
  const double d = nx * nx + ny * ny;
  if (d > 1.0) return -1;
  if (d > 0.86) return kOutline;
  return RampEntry(ramp, SphereShade(nx, ny));
}

int Slime(double x, double y) {
  if ((std::abs(x - 12) < 1.6 || std::abs(x - 20) < 1.6) && std::abs(y - 18) < 2.6) return kOutline;
  if (std::hypot(x - 11, y - 13) < 1.6) return kHighlight;
  if (y > 28) return kBackground;
  const int body = Ball(x, y, 16, 24, 14, 14, 8);  // green
  return body < 0 ? kBackground : body;
}

int Gem(double x, double y) {
  const double dx = std::abs(x - 16), dy = y - 16;
  const double r = dx + std::abs(dy) * 0.8;
  if (r > 13) return kBackground;
  if (r > 12) return kOutline;
  // Flat facets: the shade follows the facet the point lies on.
  const int facet = (x < 16 ? 1 : 0) + (dy < 0 ? 2 : 0);
  static constexpr int kFacetShade[] = {3, 6, 8, 11};
  const int shade = std::clamp(kFacetShade[facet] - int(r / 6), 0, 12);
  return RampEntry(1, shade);  // blue
}

int Hero(double x, double y) {
  // Hair over the head, the head, then the shirt below.
  if (y < 17) {
    const int hair = Ball(x, y, 16, 13, 12, 10, 11);  // brown hair
    if (hair >= 0 && y < 11) return hair;
  }
  const int head = Ball(x, y, 16, 16, 10, 10, 5);  // orange as skin
  if (head >= 0) {
    if ((std::abs(x - 12.5) < 1.1 || std::abs(x - 19.5) < 1.1) && std::abs(y - 17) < 1.6)
      return kOutline;
    return head;
  }
  if (y > 26) {
    const int shirt = Ball(x, y, 16, 40, 12, 14, 4);  // red
    if (shirt >= 0) return shirt;
  }
  return kBackground;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path dir = argc > 1 ? argv[1] : ".";
  try {
    std::filesystem::create_directories(dir);
    Draw((dir / "slime.bmp").string(), 32, 32, Slime);
    Draw((dir / "gem.bmp").string(), 32, 32, Gem);
    Draw((dir / "hero.bmp").string(), 32, 48, Hero);
    DrawRgbaExample(dir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
