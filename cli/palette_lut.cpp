#include "cli/palette_lut.h"

#include <array>
#include <stdexcept>

#include "cli/open_file.h"
#include "cli/recolour_command.h"
#include "image/palette.h"
#include "png/encode/png_write_plan.h"
#include "png/orb_png.h"
#include "png/png_palette.h"
#include "recolour/palette_table.h"
#include "recolour/ramp_layout.h"

namespace tinct {

namespace {

// Pixel `x` of a row of `bits`-bit indices, the first pixel in the high bits of its byte.
unsigned IndexAt(const uint8_t* row, int x, int bits) {
  if (bits == 8) return row[x];
  const int perByte = 8 / bits;
  const int shift = 8 - bits * (x % perByte + 1);
  return (row[x / perByte] >> shift) & ((1u << bits) - 1);
}

void SetIndexAt(uint8_t* row, int x, int bits, unsigned value) {
  if (bits == 8) {
    row[x] = uint8_t(value);
    return;
  }
  const int perByte = 8 / bits;
  const int shift = 8 - bits * (x % perByte + 1);
  const unsigned mask = ((1u << bits) - 1) << shift;
  row[x / perByte] = uint8_t((row[x / perByte] & ~mask) | ((value << shift) & mask));
}

std::span<const TPaletteEntry> PaletteEntries(const TBitmap& image) {
  if (!image.Image().Indexed() || !image.Palette() || image.Palette()->Entries().empty())
    throw std::runtime_error("the image has no palette");
  return image.Palette()->Entries();
}

}  // namespace

TSpriteAlphas AlphasOf(const TLoadedFile& file) {
  TSpriteAlphas alphas;
  alphas.entries.assign(PaletteEntries(file.image).size(), 255);
  if (!file.png) return alphas;  // a BMP is written back without alpha
  // As the file is written back: the variants carry the same tRNS or mask.
  const PngWritePlan plan = PlanPngWrite(*file.png);
  const std::vector<uint8_t>& trns = plan.transparency;
  if (plan.mask) {
    alphas.pixels = file.AlphaMask();
  } else if (plan.colorType == 3) {
    for (size_t i = 0; i < alphas.entries.size() && i < trns.size(); ++i)
      alphas.entries[i] = trns[i];
  } else if (plan.colorType == 0 && trns.size() == 2) {
    // A grey file's entries are its samples.
    const size_t sample = size_t(trns[0]) << 8 | trns[1];
    if (sample < alphas.entries.size()) alphas.entries[sample] = 0;
  }
  return alphas;
}

TPaletteLut PaletteLutOf(const TBitmap& image, std::span<const uint8_t> alphas, int from) {
  const std::span<const TPaletteEntry> entries = PaletteEntries(image);
  const int bits = image.Image().bitsPerPixel;
  TPaletteLut lut;
  lut.width = int(entries.size());
  lut.height = TRampLayout::BuiltIn().Count();
  lut.rgba.resize(size_t(lut.width) * size_t(lut.height) * 4);

  // One pixel of every index, in the image's own pixel format and palette: the pass sees what
  // it sees in the image, and a pixel's result depends on nothing but its value.
  TBitmap strip;
  strip.SetPixelFormat(image.PixelFormat());
  strip.SetWidth(lut.width);
  strip.SetHeight(1);
  strip.SetPalette(CreatePalette(entries));
  for (int i = 0; i < lut.width; ++i) SetIndexAt(strip.ScanLine(0), i, bits, unsigned(i));

  TPaletteTable table{};
  SnapshotPalette(strip, table);

  for (int k = 0; k < lut.height; ++k) {
    TBitmap swapped;
    const RampSwap swap{from, k};
    if (k == from)
      swapped.Assign(&strip);
    else
      RunSwaps(strip, {&swap, 1}, table, TRampLayout::BuiltIn(), {}, swapped);
    const std::span<const TPaletteEntry> after = PaletteEntries(swapped);
    const uint8_t* row = swapped.Image().Row(0);
    uint8_t* out = &lut.rgba[size_t(k) * size_t(lut.width) * 4];
    for (int i = 0; i < lut.width; ++i) {
      const unsigned index = IndexAt(row, i, bits);
      const TPaletteEntry e = index < after.size() ? after[index] : TPaletteEntry{};
      out[4 * i] = e.red;
      out[4 * i + 1] = e.green;
      out[4 * i + 2] = e.blue;
      out[4 * i + 3] = index < alphas.size() ? alphas[index] : 255;
    }
  }
  return lut;
}

void IndexMapOf(const TBitmap& image, TBitmap& map) {
  PaletteEntries(image);
  const int bits = image.Image().bitsPerPixel;
  map.SetPixelFormat(pf8bit);
  map.SetWidth(image.Width());
  map.SetHeight(image.Height());
  std::array<uint8_t, 4 * 256> ramp;
  map.SetPalette(MakePalette(ramp.data(), FillGreyRamp(ramp.data(), 8)));
  for (int y = 0; y < image.Height(); ++y) {
    const uint8_t* in = image.Image().Row(y);
    uint8_t* out = map.ScanLine(y);
    for (int x = 0; x < image.Width(); ++x) out[x] = uint8_t(IndexAt(in, x, bits));
  }
}

}  // namespace tinct
