// Reads arbitrary bytes as a sprite and finds its ramps. The first byte gives the width (1-64)
// and whether the sprite is an 8-bit palette image (the next 3 x 256 bytes its palette) or a
// 32-bit one (3 bytes a pixel); the last rows' worth of bytes, if any, hide pixels. The ramps
// must take every visible colour once, ramps or loose, each ramp darker to lighter, under keys
// that differ, and a palette image's ramps must name its own entries of the same colours.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "image/bitmap.h"
#include "image/exceptions.h"
#include "image/palette.h"
#include "image/pixel_rows.h"
#include "recolour/oklab.h"
#include "recolour/ramp_finder.h"

namespace {

using namespace tinct;

TColor ColourOf(const TPaletteEntry& e) {
  return MakeColor(e.red, e.green, e.blue);
}

void Check(const TFoundRamps& found, const std::set<TColor>& visible) {
  std::set<TColor> seen;
  std::set<std::string> names;
  for (const TRamp& r : found.layout.Ramps()) {
    if (r.entries.size() < 2 || !names.insert(r.key).second) std::abort();
    double lightness = -1;
    for (int e : r.entries) {
      if (e < 0 || size_t(e) >= found.palette.colours.size()) std::abort();
      const TColor c = ColourOf(found.palette.colours[size_t(e)]);
      const double L = OkLabFromColor(c).L;
      if (L <= lightness || !seen.insert(c).second) std::abort();
      lightness = L;
    }
  }
  for (TColor c : found.loose) {
    if (!seen.insert(c).second) std::abort();
  }
  if (seen != visible) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int width = 1 + data[0] % 64;
  const bool indexed = data[0] & 0x40;
  size_t at = 1;
  TBitmap image;
  std::vector<TPaletteEntry> palette;
  if (indexed) {
    if (size < at + 768 + 1) return 0;
    for (int i = 0; i < 256; ++i, at += 3)
      palette.push_back({data[at], data[at + 1], data[at + 2], 0});
  }
  const size_t bytesPerPixel = indexed ? 1 : 3;
  const int height = std::min<int>(64, int((size - at) / (bytesPerPixel * size_t(width))));
  if (height == 0) return 0;
  image.SetPixelFormat(indexed ? pf8bit : pf32bit);
  image.SetWidth(width);
  image.SetHeight(height);
  if (indexed) image.SetPalette(CreatePalette(palette));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x, at += bytesPerPixel) {
      if (indexed) {
        image.ScanLine(y)[x] = data[at];
      } else {
        WritePixel(image.MutableImage(), x, y,
                   uint32_t(data[at]) << 16 | uint32_t(data[at + 1]) << 8 | data[at + 2]);
      }
    }
  }
  // What is left hides the pixels of its odd bytes, row by row.
  TBitmap mask;
  mask.SetPixelFormat(pf8bit);
  mask.SetWidth(width);
  mask.SetHeight(height);
  std::set<TColor> visible;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t p = at + size_t(y * width + x);
      const bool hidden = p < size && (data[p] & 1);
      mask.ScanLine(y)[x] = hidden ? 255 : 0;
      if (!hidden) visible.insert(BgrxToColor(ReadPixel(image.Image(), x, y)));
    }
  }
  TFoundRamps found;
  try {
    found = FindRamps(image, &mask);
  } catch (const Exception&) {
    if (visible.size() <= size_t(kMaxFinderColours)) std::abort();
    return 0;
  }
  if (found.palette.colours.size() > kMaxPaletteColours) std::abort();
  Check(found, visible);
  if (!indexed) return 0;
  const TFoundRamps own = FindRampsOnPalette(image, &mask);
  if (own.layout.Count() != found.layout.Count()) std::abort();
  for (int k = 0; k < own.layout.Count(); ++k) {
    const std::vector<int>& mine = own.layout.Ramp(k).entries;
    const std::vector<int>& theirs = found.layout.Ramp(k).entries;
    if (mine.size() != theirs.size()) std::abort();
    for (size_t i = 0; i < mine.size(); ++i) {
      if (ColourOf(palette[size_t(mine[i])]) != ColourOf(found.palette.colours[size_t(theirs[i])]))
        std::abort();
    }
  }
  return 0;
}
