#include "recolour/colour_census.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>

#include "image/bitmap.h"
#include "image/pixel_rows.h"

namespace tinct {

namespace {

constexpr int kHidden = -1;
constexpr int kRecentShift = 24;
constexpr size_t kRecentSlots = size_t(1) << (32 - kRecentShift);
constexpr size_t kDense = 64;

// The mask's row when it covers the image pixel for pixel, else null (nothing hidden).
const uint8_t* MaskRow(const TBitmapImage* mask, int y) {
  return mask ? mask->Row(y) : nullptr;
}

}  // namespace

TColourCensus TakeColourCensus(const TBitmap& image, const TBitmap* alphaMask, int maxColours) {
  TColourCensus census;
  const TBitmapImage& pixels = image.Image();
  if (!pixels.HasPixels()) return census;
  const int width = pixels.width;
  const TBitmapImage* mask = alphaMask ? &alphaMask->Image() : nullptr;
  if (mask && (!mask->HasPixels() || mask->width != width || mask->height != pixels.height ||
               mask->bitsPerPixel != 8))
    mask = nullptr;

  std::unordered_map<uint32_t, int> number;
  // In front of it, the colour last seen at each of a few slots of its bits: a sprite's colours
  // come back at every row, and a look-up here is a load and a compare.
  std::array<std::pair<uint32_t, int>, kRecentSlots> recent;
  recent.fill({0, kHidden});
  // Sides between two colours: the first kDense colours (all a sprite has, mostly) in a square
  // table, pairs beyond them keyed a * limit + b, as a sprite's colours meet few others.
  std::vector<int64_t> dense(size_t(kDense) * kDense);
  std::unordered_map<uint64_t, int64_t> sides;
  const RowDecoder decode = SelectRowDecoder(pixels);
  std::vector<uint32_t> line(static_cast<size_t>(width));
  std::vector<int> above(static_cast<size_t>(width), kHidden), here(static_cast<size_t>(width));
  uint32_t lastColour = 0;
  int lastNumber = kHidden;
  for (int y = 0; y < pixels.height; ++y) {
    decode(pixels, pixels.Row(y), 0, width, line.data());
    const uint8_t* hidden = MaskRow(mask, y);
    for (int x = 0; x < width; ++x) {
      if (hidden && hidden[x] == 255) {
        here[size_t(x)] = kHidden;
        for (const int other : {x > 0 ? here[size_t(x) - 1] : kHidden, above[size_t(x)]}) {
          if (other != kHidden) ++census.open[size_t(other)];
        }
        continue;
      }
      const uint32_t c = line[size_t(x)];
      // Runs of one colour are most of a sprite: the last colour's number is kept at hand.
      if (lastNumber == kHidden || c != lastColour) {
        std::pair<uint32_t, int>& slot = recent[(c * 2654435761u) >> kRecentShift];
        if (slot.second == kHidden || slot.first != c) {
          const auto [it, added] = number.try_emplace(c, int(census.colours.size()));
          if (added) {
            if (int(census.colours.size()) == maxColours) {
              census = TColourCensus{};
              census.tooMany = true;
              return census;
            }
            census.colours.push_back(c);
            census.pixels.push_back(0);
            census.open.push_back(0);
          }
          slot = {c, it->second};
        }
        lastColour = c;
        lastNumber = slot.second;
      }
      const int n = lastNumber;
      here[size_t(x)] = n;
      ++census.pixels[size_t(n)];
      const int left = x > 0 ? here[size_t(x) - 1] : kHidden;
      const int up = above[size_t(x)];
      // A side against nothing counts for the shown pixel beside it: its left and upper sides
      // here (the image's edge reads as hidden), its right and lower ones when the pixel there
      // is hidden (above) or at the edge.
      if (x == width - 1) ++census.open[size_t(n)];
      if (y == pixels.height - 1) ++census.open[size_t(n)];
      for (const int other : {left, up}) {
        if (other == n) continue;
        if (other == kHidden) {
          ++census.open[size_t(n)];
          continue;
        }
        const auto a = uint64_t(std::min(n, other)), b = uint64_t(std::max(n, other));
        if (b < kDense) {
          ++dense[a * kDense + b];
        } else {
          ++sides[a * uint64_t(maxColours) + b];
        }
      }
    }
    std::swap(above, here);
  }
  census.touches.reserve(sides.size());
  for (size_t a = 0; a < kDense; ++a) {
    for (size_t b = a + 1; b < kDense; ++b) {
      if (const int64_t count = dense[a * kDense + b])
        census.touches.push_back({int(a), int(b), count});
    }
  }
  for (const auto& [key, count] : sides) {
    census.touches.push_back(
        {int(key / uint64_t(maxColours)), int(key % uint64_t(maxColours)), count});
  }
  std::sort(census.touches.begin(), census.touches.end(),
            [](const auto& p, const auto& q) { return p.a != q.a ? p.a < q.a : p.b < q.b; });
  return census;
}

}  // namespace tinct
