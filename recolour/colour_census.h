#pragma once

#include <cstdint>
#include <vector>

namespace tinct {

class TBitmap;

// What a sprite shows of its colours: each distinct visible colour with its pixel count, and
// how often two colours meet, pixel side against pixel side (left-right and above-below).
// Shades of one ramp meet along their bands; colours of different surfaces meet only along
// the surfaces' edges.
struct TColourCensus {
  std::vector<uint32_t> colours;  // 0x00RRGGBB, in the order the rows first show them
  std::vector<int64_t> pixels;    // by colour
  std::vector<int64_t> open;      // by colour: sides against nothing shown, or the image's edge
  struct Touch {
    int a = 0, b = 0;  // colour numbers, a < b
    int64_t sides = 0;
  };
  std::vector<Touch> touches;  // ordered by (a, b)
  bool tooMany = false;        // more than the limit of colours: the rest is left empty
};

// Counts the visible pixels of `image` (those `alphaMask`, an 8-bit mask of 255 for no colour,
// does not hide) up to `maxColours` distinct colours; one more ends the census with tooMany set.
TColourCensus TakeColourCensus(const TBitmap& image, const TBitmap* alphaMask, int maxColours);

}  // namespace tinct
