#include "png/encode/png_write_plan.h"

#include <algorithm>
#include <array>
#include <span>

#include "image/bitmap.h"
#include "png/orb_png.h"
#include "png/png_palette.h"

namespace tinct {

namespace {

using Entries = std::span<const TPaletteEntry>;

template <int Bits>
unsigned MaxIndexOf(const TBitmapImage& image) {
  constexpr unsigned kTop = (1u << Bits) - 1;
  unsigned top = 0;
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* row = image.Row(y);
    for (int x = 0; x < image.width; ++x) {
      const int bit = x * Bits;
      top = std::max(top, unsigned(row[bit >> 3] >> (8 - Bits - (bit & 7))) & kTop);
    }
    if (top == kTop) break;
  }
  return top;
}

// The highest palette index the image uses.
unsigned MaxIndex(const TBitmapImage& image) {
  switch (image.bitsPerPixel) {
    case 1:
      return MaxIndexOf<1>(image);
    case 2:
      return MaxIndexOf<2>(image);
    case 4:
      return MaxIndexOf<4>(image);
    default:
      return MaxIndexOf<8>(image);
  }
}

// Whether every index of the image fits `depth` bits; scans only when the image is deeper.
class IndexFit {
 public:
  explicit IndexFit(const TBitmapImage& image) : image_(image) {}
  bool Fits(int depth) {
    if (depth >= image_.bitsPerPixel) return true;
    if (top_ < 0) top_ = int(MaxIndex(image_));
    return top_ < (1 << depth);
  }

 private:
  const TBitmapImage& image_;
  int top_ = -1;
};

// The depth whose grey ramp (the reader's, for a grey file) the palette is, or 0.
int GreyRampDepth(Entries entries) {
  int depth = 0;
  switch (entries.size()) {
    case 2:
      depth = 1;
      break;
    case 4:
      depth = 2;
      break;
    case 16:
      depth = 4;
      break;
    case 256:
      depth = 8;
      break;
    default:
      return 0;
  }
  std::array<uint8_t, 4 * 256> ramp;
  FillGreyRamp(ramp.data(), depth);
  for (size_t i = 0; i < entries.size(); ++i) {
    const TPaletteEntry& e = entries[i];
    if (e.red != ramp[4 * i + 2] || e.green != ramp[4 * i + 1] || e.blue != ramp[4 * i]) return 0;
  }
  return depth;
}

// The palette file's depth: what BitDepth names, else the image's own, raised until the palette
// and every index fit; the palette is never shortened.
int PaletteDepth(const TOrbPNG& png, const TBitmapImage& image, size_t entries, IndexFit& fit) {
  const int hint = png.BitDepth;
  int depth = hint == 1 || hint == 2 || hint == 4 || hint == 8 ? hint : image.bitsPerPixel;
  while (depth < 8 && (entries > (size_t(1) << depth) || !fit.Fits(depth))) depth *= 2;
  return depth;
}

// The 8-bit mask of the image's size that HasAlpha says is the image's alpha, or none.
const TBitmapImage* AlphaMask(const TOrbPNG& png, const TBitmapImage& image) {
  if (!png.HasAlpha) return nullptr;
  const TBitmapImage& mask = png.AlphaBitmap->Image();
  if (!mask.HasPixels() || mask.bitsPerPixel != 8 || mask.width != image.width ||
      mask.height != image.height)
    return nullptr;
  return &mask;
}

void PutWord(std::vector<uint8_t>& out, unsigned v) {
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

// A table with entry `index` 0 and all others 255.
bool IsSingleZero(const std::vector<uint8_t>& table, size_t index) {
  if (index >= table.size() || table[index] != 0) return false;
  for (size_t i = 0; i < table.size(); ++i)
    if (i != index && table[i] != 255) return false;
  return true;
}

// tRNS of a palette image from its transparent colour.
std::vector<uint8_t> PaletteKey(const TOrbPNG& png, const TBitmap& bitmap, Entries entries) {
  if (!bitmap.Transparent()) return {};
  const TColor key = bitmap.TransparentColor();
  if (IsPaletteIndexColor(key)) {
    const size_t index = key & 0xFF;
    if (index >= entries.size()) return {};
    if (IsSingleZero(png.PaletteAlpha, index) && png.PaletteAlpha.size() <= entries.size())
      return png.PaletteAlpha;
    std::vector<uint8_t> table(index + 1, 255);
    table[index] = 0;
    return table;
  }
  if (key >> 24) return {};
  // A colour: every entry of that colour is what the image leaves undrawn.
  std::vector<uint8_t> table(entries.size(), 255);
  size_t length = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (MakeColor(entries[i].red, entries[i].green, entries[i].blue) == key) {
      table[i] = 0;
      length = i + 1;
    }
  }
  table.resize(length);
  return table;
}

// tRNS of a grey image of `depth` bits. The reader keys a grey file with its sample unscaled
// in each channel (a 2-bit 3 as 0x030303); a colour of the ramp itself is taken as well.
std::vector<uint8_t> GreyKey(const TBitmap& bitmap, int depth) {
  if (!bitmap.Transparent()) return {};
  const TColor key = bitmap.TransparentColor();
  const unsigned levels = 1u << depth;
  unsigned sample = levels;
  if (IsPaletteIndexColor(key)) {
    sample = key & 0xFF;
  } else if ((key >> 24) == 0 && RedOf(key) == GreenOf(key) && RedOf(key) == BlueOf(key)) {
    const unsigned v = RedOf(key);
    const unsigned step = 255 / (levels - 1);
    sample = v < levels ? v : v % step == 0 ? v / step : levels;
  }
  if (sample >= levels) return {};
  std::vector<uint8_t> out;
  PutWord(out, sample);
  return out;
}

std::vector<uint8_t> RgbKey(const TBitmap& bitmap) {
  if (!bitmap.Transparent()) return {};
  const TColor key = bitmap.TransparentColor();
  uint32_t bgrx = 0;
  if (IsPaletteIndexColor(key)) {
    bgrx = bitmap.ResolveColor(key);
  } else if ((key >> 24) == 0) {
    bgrx = ColorToBgrx(key);
  } else {
    return {};
  }
  std::vector<uint8_t> out;
  for (int shift : {16, 8, 0}) PutWord(out, (bgrx >> shift) & 0xFF);
  return out;
}

std::vector<uint8_t> PlteData(Entries entries) {
  std::vector<uint8_t> out;
  out.reserve(3 * entries.size());
  for (const TPaletteEntry& e : entries) out.insert(out.end(), {e.red, e.green, e.blue});
  return out;
}

}  // namespace

PngWritePlan PlanPngWrite(const TOrbPNG& png) {
  const TBitmap& bitmap = *png.ImageBitmap;
  const TBitmapImage& image = bitmap.Image();
  const TPalette* palette = bitmap.Palette();
  const Entries entries = palette ? palette->Entries() : Entries{};
  const TBitmapImage* mask = AlphaMask(png, image);
  PngWritePlan plan;

  if (image.Indexed() && !entries.empty()) {
    IndexFit fit(image);
    const int grey = png.Greyscale ? GreyRampDepth(entries) : 0;
    if (grey && fit.Fits(grey) && !mask) {
      plan.colorType = ctGrey;
      plan.bitDepth = grey;
      plan.samples = PngSamples::Indices;
      plan.transparency = GreyKey(bitmap, grey);
      return plan;
    }
    if (grey == 8 && mask && image.bitsPerPixel == 8) {
      plan.colorType = ctGreyAlpha;
      plan.samples = PngSamples::GreyAlpha;
      plan.mask = mask;
      return plan;
    }
    // With a mask but no palette alphas, only RGBA can keep each pixel's alpha.
    if (!mask || !png.PaletteAlpha.empty()) {
      plan.colorType = ctPalette;
      plan.bitDepth = PaletteDepth(png, image, entries.size(), fit);
      plan.samples = PngSamples::Indices;
      plan.palette = PlteData(entries);
      if (mask) {
        plan.transparency = png.PaletteAlpha;
        if (plan.transparency.size() > entries.size()) plan.transparency.resize(entries.size());
      } else {
        plan.transparency = PaletteKey(png, bitmap, entries);
      }
      return plan;
    }
  }
  plan.colorType = mask ? ctRGBAlpha : ctRGB;
  plan.samples = mask ? PngSamples::Rgba : PngSamples::Rgb;
  plan.mask = mask;
  // A direct-colour image keeps the palette it carries as the file's suggested one.
  if (!image.Indexed()) plan.palette = PlteData(entries);
  if (!mask) plan.transparency = RgbKey(bitmap);
  return plan;
}

}  // namespace tinct
