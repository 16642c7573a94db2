#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tinct {

// PNG chunk types as big-endian numbers.
constexpr uint32_t ChunkCode(const char (&name)[5]) {
  return (uint32_t(uint8_t(name[0])) << 24) | (uint32_t(uint8_t(name[1])) << 16) |
         (uint32_t(uint8_t(name[2])) << 8) | uint32_t(uint8_t(name[3]));
}

// The colour types of the PNG header.
enum TPNGColorType : int {
  ctGrey = 0,
  ctRGB = 2,
  ctPalette = 3,
  ctGreyAlpha = 4,
  ctRGBAlpha = 6,
};

// The PNG modification time as the graphic keeps it: year in machine order, then a byte each.
struct TPNGTime {
  uint16_t year = 0;
  uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
  friend bool operator==(const TPNGTime&, const TPNGTime&) = default;
};
using TPNGChromaticities = std::array<int32_t, 8>;

// Where a chunk stood among those whose order the standard fixes: before PLTE, between PLTE and
// the image data, or after the image data.
enum class TPNGChunkPlace : uint8_t { BeforePalette, BeforeImageData, AfterImageData };

// A chunk of a file that is written back as it was, in its place, whatever the new pixels.
struct TPNGChunk {
  uint32_t type = 0;
  TPNGChunkPlace place = TPNGChunkPlace::BeforePalette;
  std::vector<uint8_t> data;
  friend bool operator==(const TPNGChunk&, const TPNGChunk&) = default;
};
using TPNGGifControl = std::array<uint8_t, 4>;

// The writer's row filters, as the graphic's RowFilter holds them: a set of the standard's five
// filter types, bit n standing for type n. One type alone is put on every row; of several, each
// row gets the one whose filtered bytes, taken as signed, have the least sum of absolute values
// (ties to the lower type). rfByImageKind is the standard's advice: None for palette images and
// depths below 8, the choice among all five otherwise. A set without any type writes None.
enum TPNGRowFilter : uint8_t {
  rfNone = 1,
  rfSub = 2,
  rfUp = 4,
  rfAverage = 8,
  rfPaeth = 16,
  rfAdaptive = 31,
  rfByImageKind = 0x80,
};

// How one encoding filters its rows and how hard it deflates them.
struct TPNGCompression {
  uint8_t rowFilter = rfNone;
  int level = -1;  // libdeflate's 0..12 (more is clamped to 12); -1 the writer's default
  friend bool operator==(const TPNGCompression&, const TPNGCompression&) = default;
};

}  // namespace tinct
