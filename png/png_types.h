#pragma once

#include <array>
#include <cstdint>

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
using TPNGGifControl = std::array<uint8_t, 4>;

}  // namespace tinct
