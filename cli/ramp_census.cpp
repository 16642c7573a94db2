/*
 * Counts, for each ramp of a layout, the image's visible pixels whose colour is one of that ramp's
 * shades. It tallies the pixels by decoded colour in one pass over the rows, then looks each
 * ramp's distinct shades up in that tally, so the image is read only once however many ramps there
 * are.
 */
#include "cli/ramp_census.h"

#include <unordered_map>

#include "image/bitmap.h"
#include "image/pixel_rows.h"

namespace tinct {

std::vector<int64_t> CountRampPixels(const TBitmap& image, const TRampLayout& layout,
                                     const TPaletteTable& table, const TBitmap* hidden) {
  // Pixels by colour first, then the colours by ramp: an image holds few colours.
  const TBitmapImage& pixels = image.Image();
  std::unordered_map<uint32_t, int64_t> colours;
  if (pixels.HasPixels()) {
    const RowDecoder decode = SelectRowDecoder(pixels);
    std::vector<uint32_t> row(size_t(pixels.width));
    for (int y = 0; y < pixels.height; ++y) {
      decode(pixels, pixels.Row(y), 0, pixels.width, row.data());
      // The mask is read as one byte a pixel. A byte of 255 keeps the pixel out of the tally, and
      // with no mask every pixel counts.
      const uint8_t* hide = hidden ? hidden->Image().Row(y) : nullptr;
      for (int x = 0; x < pixels.width; ++x)
        if (!hide || hide[x] != 255) ++colours[row[size_t(x)]];
    }
  }
  std::vector<int64_t> counts(size_t(layout.Count()), 0);
  for (int k = 0; k < layout.Count(); ++k) {
    std::vector<uint32_t> shades;
    for (int e : layout.Ramp(k).entries) {
      const uint32_t c = ColorToBgrx(EntryColour(table, e));
      // Two entries of a ramp may share a colour. Skipping repeats keeps that colour's pixels from
      // counting twice toward one ramp.
      if (std::find(shades.begin(), shades.end(), c) != shades.end()) continue;
      shades.push_back(c);
      if (const auto it = colours.find(c); it != colours.end()) counts[size_t(k)] += it->second;
    }
  }
  return counts;
}

}  // namespace tinct
