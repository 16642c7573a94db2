#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tinct {

// The thirteen named colours. Shade i (0-12) of colour k is palette entry 16 * (k + 1) + i.
inline constexpr int kRampCount = 13;
inline constexpr int kShadeCount = 13;

constexpr int RampEntry(int colour, int shade) {
  return 16 * (colour + 1) + shade;
}

struct TRampColour {
  std::string_view caption;  // as listed in both colour lists
  std::string_view key;      // the command line's English name
  uint8_t red, green, blue;  // the list's swatch
};

inline constexpr std::array<TRampColour, kRampCount> kRampColours{{
    {"空色", "sky-blue", 32, 115, 238},
    {"青", "blue", 32, 49, 164},
    {"紫", "purple", 123, 49, 197},
    {"赤紫", "red-purple", 189, 57, 172},
    {"赤", "red", 246, 49, 65},
    {"オレンジ", "orange", 246, 90, 8},
    {"黄色", "yellow", 246, 164, 24},
    {"金色", "gold", 172, 164, 16},
    {"緑", "green", 98, 156, 0},
    {"黄緑", "yellow-green", 65, 189, 0},
    {"白黒", "grey", 82, 82, 82},
    {"茶髪", "brown-hair", 189, 90, 57},
    {"金髪", "blonde-hair", 123, 115, 49},
}};

}  // namespace tinct
