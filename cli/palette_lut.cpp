#include "cli/palette_lut.h"

#include <array>
#include <memory>
#include <stdexcept>

#include "cli/open_file.h"
#include "cli/recolour_command.h"
#include "image/palette.h"
#include "image/pixel_rows.h"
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

// One row of `width` pixels in the pixel format (and colour table) of `image`: the pass sees
// what it sees in the image, and a pixel's result depends on nothing but its value.
void MakeStrip(const TBitmap& image, int width, TBitmap& strip) {
  auto pixels = std::make_unique<TBitmapImage>();
  pixels->CopyFormat(image.Image());
  pixels->width = width;
  pixels->height = 1;
  AllocatePixels(*pixels);
  strip.SetImage(std::move(pixels));
}

// Whether a row leaves every colour as it is: a ramp swapped for itself.
bool Unswapped(const RampSwap& swap) {
  return !swap.colour && swap.from == swap.to;
}

// Runs each swap of `rows` over `strip`; `entry(k, swapped, i, out)` gives the table's 4 bytes at
// entry i of row k from pixel i of the swapped strip (the strip as it is for an unswapped row).
template <typename Entry>
TPaletteLut SwappedRows(const TBitmap& strip, const TPaletteTable& table, const TRampLayout& layout,
                        std::span<const RampSwap> rows, bool ownPalette, Entry entry) {
  TPaletteLut lut;
  lut.width = strip.Width();
  lut.height = int(rows.size());
  lut.rgba.resize(size_t(lut.width) * size_t(lut.height) * 4);
  for (int k = 0; k < lut.height; ++k) {
    TBitmap swapped;
    if (Unswapped(rows[size_t(k)])) {
      swapped.Assign(&strip);
    } else {
      RunSwaps(strip, rows.subspan(size_t(k), 1), table, layout, ownPalette, {}, swapped);
    }
    uint8_t* out = &lut.rgba[size_t(k) * size_t(lut.width) * 4];
    for (int i = 0; i < lut.width; ++i) entry(k, swapped, i, out + 4 * size_t(i));
  }
  return lut;
}

void PutColour(uint32_t bgrx, uint8_t alpha, uint8_t* out) {
  out[0] = uint8_t(bgrx >> 16);
  out[1] = uint8_t(bgrx >> 8);
  out[2] = uint8_t(bgrx);
  out[3] = alpha;
}

}  // namespace

TSpriteAlphas AlphasOf(const TLoadedFile& file) {
  TSpriteAlphas alphas;
  const TBitmap& image = file.image;
  const std::span<const TPaletteEntry> entries = image.Image().Indexed() && image.Palette()
                                                     ? image.Palette()->Entries()
                                                     : std::span<const TPaletteEntry>();
  alphas.entries.assign(entries.size(), 255);
  if (!file.png) return alphas;  // a BMP is written back without alpha
  // As the file is written back: the variants carry the same tRNS or mask.
  const PngWritePlan plan = PlanPngWrite(*file.png);
  const std::vector<uint8_t>& trns = plan.transparency;
  if (plan.mask) {
    alphas.pixels = file.AlphaMask();
  } else if (plan.colorType == ctPalette) {
    for (size_t i = 0; i < alphas.entries.size() && i < trns.size(); ++i)
      alphas.entries[i] = trns[i];
  } else if (plan.colorType == ctGrey && trns.size() == 2) {
    // A grey file's entries are its samples.
    const size_t sample = size_t(trns[0]) << 8 | trns[1];
    if (sample < alphas.entries.size()) {
      alphas.entries[sample] = 0;
      const TPaletteEntry& e = entries[sample];
      alphas.key = uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue;
    }
  } else if (plan.colorType == ctRGB && trns.size() == 6) {
    // Written at 8 bits: each sample in the low byte of its word.
    alphas.key = uint32_t(trns[1]) << 16 | uint32_t(trns[3]) << 8 | trns[5];
  }
  return alphas;
}

TPaletteLut PaletteLutOf(const TBitmap& image, std::span<const uint8_t> alphas,
                         const TPaletteTable& table, const TRampLayout& layout,
                         std::span<const RampSwap> rows, bool ownPalette) {
  const int width = int(PaletteEntries(image).size());
  const int bits = image.Image().bitsPerPixel;
  TBitmap strip;
  MakeStrip(image, width, strip);
  uint8_t* row = strip.MutableImage().Row(0);
  for (int i = 0; i < width; ++i) SetIndexAt(row, i, bits, unsigned(i));
  return SwappedRows(strip, table, layout, rows, ownPalette,
                     [&](int, const TBitmap& swapped, int i, uint8_t* out) {
                       // The palette a variant is written with, at the index the pixel ends on.
                       const std::span<const TPaletteEntry> after = PaletteEntries(swapped);
                       const unsigned index = IndexAt(swapped.Image().Row(0), i, bits);
                       const TPaletteEntry e =
                           index < after.size() ? after[index] : TPaletteEntry{};
                       PutColour(uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue,
                                 index < alphas.size() ? alphas[index] : 255, out);
                     });
}

TPaletteLut ColourLutOf(const TBitmap& image, const TPaletteTable& table, int entries,
                        std::optional<uint32_t> key, const TRampLayout& layout,
                        std::span<const RampSwap> rows) {
  TBitmap strip;
  MakeStrip(image, entries, strip);
  std::vector<bool> held(static_cast<size_t>(entries));
  TBitmapImage& pixels = strip.MutableImage();
  for (int i = 0; i < entries; ++i) {
    const uint32_t colour = ColorToBgrx(EntryColour(table, i));
    WritePixel(pixels, i, 0, colour);
    held[size_t(i)] = ReadPixel(pixels, i, 0) == colour;
  }
  return SwappedRows(
      strip, table, layout, rows, false, [&](int k, const TBitmap& swapped, int i, uint8_t* out) {
        const uint32_t own = ColorToBgrx(EntryColour(table, i));
        const uint32_t colour =
            Unswapped(rows[size_t(k)]) || !held[size_t(i)] ? own : ReadPixel(swapped.Image(), i, 0);
        PutColour(colour, key == colour ? 0 : 255, out);
      });
}

void MakeIndexMap(int width, int height, TBitmap& map) {
  map.SetPixelFormat(pf8bit);
  map.SetWidth(width);
  map.SetHeight(height);
  std::array<uint8_t, size_t{4} * 256> ramp;
  map.SetPalette(MakePalette(ramp.data(), FillGreyRamp(ramp.data(), 8)));
}

void IndexMapOf(const TBitmap& image, TBitmap& map) {
  PaletteEntries(image);
  const int bits = image.Image().bitsPerPixel;
  MakeIndexMap(image.Width(), image.Height(), map);
  for (int y = 0; y < image.Height(); ++y) {
    const uint8_t* in = image.Image().Row(y);
    uint8_t* out = map.ScanLine(y);
    for (int x = 0; x < image.Width(); ++x) out[x] = uint8_t(IndexAt(in, x, bits));
  }
}

}  // namespace tinct
