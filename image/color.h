#pragma once

#include <cstdint>

namespace tinct {

// Red in bits 0-7, green in 8-15, blue in 16-23; the top byte marks the special forms below.
using TColor = uint32_t;

inline constexpr TColor clNone = 0xFFFFFFFF;    // read outside an image; equals no pixel
inline constexpr TColor clNotSet = 0x20000000;  // a Bitmap's transparent colour before one is set
inline constexpr TColor clPaletteIndex = 0x01000000;  // + index: the colour of that palette entry
inline constexpr TColor clWhite = 0x00FFFFFF;
inline constexpr TColor clBlack = 0x00000000;

constexpr TColor PaletteIndexColor(uint8_t index) {
  return clPaletteIndex + index;
}
constexpr bool IsPaletteIndexColor(TColor c) {
  return (c >> 24) == 0x01;
}

constexpr TColor MakeColor(uint8_t r, uint8_t g, uint8_t b) {
  return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}
constexpr uint8_t RedOf(TColor c) {
  return uint8_t(c);
}
constexpr uint8_t GreenOf(TColor c) {
  return uint8_t(c >> 8);
}
constexpr uint8_t BlueOf(TColor c) {
  return uint8_t(c >> 16);
}

// Pixel rows hold direct colours as the little-endian dword 0x00RRGGBB (bytes blue, green, red,
// unused); these two turn one form into the other.
constexpr uint32_t ColorToBgrx(TColor c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr TColor BgrxToColor(uint32_t v) {
  return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

// One colour-table entry as stored with the pixels and in BMP files: blue, green, red, 0.
struct TRGBQuad {
  uint8_t blue = 0;
  uint8_t green = 0;
  uint8_t red = 0;
  uint8_t reserved = 0;
  friend bool operator==(const TRGBQuad&, const TRGBQuad&) = default;
};

// A colour-table entry in the pixel rows' direct form, 0x00RRGGBB.
constexpr uint32_t QuadToBgrx(const TRGBQuad& q) {
  return (uint32_t(q.red) << 16) | (uint32_t(q.green) << 8) | q.blue;
}

// One entry of a palette object: red, green, blue, flags.
struct TPaletteEntry {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t flags = 0;
  friend bool operator==(const TPaletteEntry&, const TPaletteEntry&) = default;
};

}  // namespace tinct
