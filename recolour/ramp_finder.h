#pragma once

#include <vector>

#include "image/color.h"
#include "palette/palette_file.h"
#include "recolour/ramp_layout.h"

namespace tinct {

class TBitmap;

// The ramps a sprite's own colours make, as a layout and the palette its entries name.
struct TFoundRamps {
  // One ramp per found ramp, darkest shade first, with keys that say the colour (red, red-2,
  // skin, grey, ...) and Japanese captions (赤, 赤2, 肌, 灰色, ...).
  TRampLayout layout;
  // The colours the layout's entries name (each ramp's shades in layout order), then the loose
  // colours, at most 256 in all. From FindRampsOnPalette: the image's own palette.
  TPaletteFile palette;
  // Colours in no ramp (outlines, single highlights), most pixels first.
  std::vector<TColor> loose;
};

// A sprite has far fewer colours than this; an image with more is a photograph or a rendering,
// whose ramps nobody drew.
inline constexpr int kMaxFinderColours = 1024;
inline constexpr const char* kTooManyColours =
    "has more than 1024 colours, too many to find ramps in; give --ramps and --palette";

// Finds the ramps of an image's visible colours: a pixel that `alphaMask` (a PNG's 8-bit mask, 0
// opaque and 255 transparent; null for none) marks 255 shows no colour. Shades of one ramp are
// told by their colour in OKLab (one hue family, ordered by lightness, the hue leaning toward
// yellow in the lights and toward blue in the shadows) and by how they border each other in
// bands. The order of an indexed image's palette does not matter. Linear in pixels; fails with
// an Exception saying kTooManyColours when the image shows more than kMaxFinderColours.
TFoundRamps FindRamps(const TBitmap& image, const TBitmap* alphaMask = nullptr);

// The same ramps of a palette image with the layout's entries naming the image's own palette
// (the first entry of each colour that a pixel shows), so that a swap through them keeps every
// pixel's index; `palette` is then the image's palette. An image without a palette is
// FindRamps.
TFoundRamps FindRampsOnPalette(const TBitmap& image, const TBitmap* alphaMask = nullptr);

}  // namespace tinct
