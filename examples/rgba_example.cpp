/*
 * Draws the true-colour example sprite and writes it with its palette and ramp layout. Mage maps
 * each pixel centre to a palette entry, or -1 for transparent ground, with Lit shading the
 * ellipses. DrawRgbaExample turns the entries into a 24-bit image plus an 8-bit mask and saves
 * them as mage.png. It then writes the same palette as mage.gpl and the kRamps spans as
 * mage-ramps.txt.
 */
#include "rgba_example.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "image/bitmap.h"
#include "palette/palette_file.h"
#include "png/orb_png.h"
#include "recolour/ramp_layout.h"

namespace {

using namespace tinct;

// The palette: outline, glint, then ramps of their own lengths, dark to light.
constexpr int kOutline = 0, kGlint = 1;
// first is the palette entry of the darkest shade. MagePalette pushes the shades in table order
// after the two fixed entries, so each first must be 2 plus the counts before it (robe 2, trim 8,
// gold 12, skin 15).
struct RampSpan {
  const char* key;
  const char* caption;
  int first, count;
};
constexpr RampSpan kRamps[] = {
    {"robe", "ローブ", 2, 6}, {"trim", "縁", 8, 4}, {"gold", "金", 12, 3}, {"skin", "肌", 15, 3}};

std::vector<TPaletteEntry> MagePalette() {
  std::vector<TPaletteEntry> p = {{28, 22, 36, 0}, {252, 250, 240, 0}};
  const TPaletteEntry swatch[] = {
      {120, 50, 170, 0}, {40, 150, 150, 0}, {220, 180, 40, 0}, {240, 190, 150, 0}};
  for (size_t r = 0; r < std::size(kRamps); ++r) {
    for (int i = 0; i < kRamps[r].count; ++i) {
      // t runs from 0 to 1 across a ramp: for the robe's six shades, i=5 gives t=1 and a factor of
      // 1.35.
      const double t = kRamps[r].count == 1 ? 0.5 : double(i) / (kRamps[r].count - 1);
      auto channel = [&](uint8_t v) {
        // The factor can pass 1, so bright channels clip: gold's red 220 × 1.35 = 297 becomes 255.
        return uint8_t(std::clamp(v * (0.45 + 0.9 * t), 0.0, 255.0));
      };
      p.push_back({channel(swatch[r].red), channel(swatch[r].green), channel(swatch[r].blue), 0});
    }
  }
  return p;
}

// Shade of ramp r at a sphere point lit from the upper left, or -1 outside the ellipse.
int Lit(double x, double y, double cx, double cy, double rx, double ry, int r) {
  const double nx = (x - cx) / rx, ny = (y - cy) / ry, d = nx * nx + ny * ny;
  if (d > 1.0) return -1;
  if (d > 0.8) return kOutline;
  // The upper bound of 0.999 keeps int(lit * count) inside the ramp: with count 6 it reaches at
  // most 5.
  const double lit =
      std::clamp(-0.5 * nx - 0.6 * ny + 0.62 * std::sqrt(std::max(0.0, 1 - d)), 0.0, 0.999);
  return kRamps[r].first + int(lit * kRamps[r].count);
}

// -1: transparent.
int Mage(double x, double y) {
  // The staff and its orb are tested first, so they lie over the hat, face and robe.
  if (std::abs(x - 26) < 1 && y > 10 && y < 46) return kRamps[2].first + (y < 14 ? 2 : 1);  // staff
  if (std::hypot(x - 26, y - 9) < 2.6)
    return std::hypot(x - 25.3, y - 8.3) < 0.9 ? kGlint : kRamps[2].first + 2;
  // Hat: a cone of robe with a trim band.
  if (y < 15 && std::abs(x - 15) < (y - 2) * 0.75) {
    if (y > 12.5) return kRamps[1].first + (x < 15 ? 3 : 1);
    // The shade falls from left to right across the cone: x=11 gives 5, x=15 gives 3 and x=19
    // gives 1, clamped to the robe's six shades.
    return kRamps[0].first + std::clamp(int((x - 15) / -2 + 3), 0, kRamps[0].count - 1);
  }
  const int face = Lit(x, y, 15, 19, 6, 5, 3);
  if (face >= 0) {
    if ((std::abs(x - 13) < 0.8 || std::abs(x - 17.2) < 0.8) && std::abs(y - 19) < 1.2)
      return kOutline;
    return face;
  }
  const int robe = Lit(x, y, 15, 36, 10, 13, 0);
  if (robe >= 0 && y > 23) {
    // The outline ring stays unbroken where the trim crosses it.
    if (robe != kOutline && std::abs(x - 15) < 1.2)
      return kRamps[1].first + 2;  // trim down the front
    return robe;
  }
  return -1;
}

}  // namespace

void DrawRgbaExample(const std::filesystem::path& dir) {
  const std::vector<TPaletteEntry> palette = MagePalette();
  constexpr int kWidth = 32, kHeight = 48;
  TOrbPNG png;
  TBitmap& image = *png.ImageBitmap;
  image.SetPixelFormat(pf24bit);
  image.SetWidth(kWidth);
  image.SetHeight(kHeight);
  TBitmap& mask = *png.AlphaBitmap;  // 0 opaque, 255 transparent
  mask.SetPixelFormat(pf8bit);
  mask.SetWidth(kWidth);
  mask.SetHeight(kHeight);
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* row = image.ScanLine(y);
    uint8_t* alpha = mask.ScanLine(y);
    for (int x = 0; x < kWidth; ++x) {
      const int entry = Mage(x + 0.5, y + 0.5);
      // Transparent pixels still need a colour in the image; they take black under a mask value of
      // 255.
      const TPaletteEntry c = entry < 0 ? TPaletteEntry{0, 0, 0, 0} : palette[size_t(entry)];
      // Rows hold blue, green, red per pixel.
      row[3 * x] = c.blue;
      row[3 * x + 1] = c.green;
      row[3 * x + 2] = c.red;
      alpha[x] = entry < 0 ? 255 : 0;
    }
  }
  png.HasAlpha = true;
  png.Gamma = 0;
  png.ModificationTime = {};
  png.RowFilter = rfByImageKind;
  png.StampTime = false;
  png.SaveToFile((dir / "mage.png").string());

  TPaletteFile file;
  file.name = "Mage";
  file.colours = palette;
  WritePaletteFile(file, (dir / "mage.gpl").string());

  std::vector<TRamp> ramps;
  for (const RampSpan& r : kRamps) {
    TRamp ramp{r.key, r.caption, {}, 0};
    for (int i = 0; i < r.count; ++i) ramp.entries.push_back(r.first + i);
    ramps.push_back(ramp);
  }
  std::ofstream((dir / "mage-ramps.txt").string())
      << "# The ramps of mage.gpl, dark to light: KEY CAPTION ENTRIES. Ramps of different lengths\n"
         "# swap by relative position (the robe's six shades onto the trim's four).\n"
      << FormatRampLayout(TRampLayout(std::move(ramps), ""));
}
