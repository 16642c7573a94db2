// A round trip writes and reads an image once more than a decode does, and deflating a large one
// costs a hundred small decodes; the round-trip targets take small images only, so that the
// writer meets many images a second rather than a few large ones.
#pragma once

#include <cstdint>

#include "image/bitmap.h"

namespace tinct::fuzz {

inline constexpr int64_t kMaxRoundTripPixels = 65536;

inline bool SmallEnoughToRoundTrip(const TBitmap& bitmap) {
  return int64_t(bitmap.Width()) * bitmap.Height() <= kMaxRoundTripPixels;
}

}  // namespace tinct::fuzz
