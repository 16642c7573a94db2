#pragma once

namespace tinct {

// In the order the PNG read stream maps bit counts to them.
enum TPixelFormat {
  pfDevice,
  pf1bit,
  pf4bit,
  pf8bit,
  pf15bit,
  pf16bit,
  pf24bit,
  pf32bit,
  pfCustom
};

// The format of `bits` bits per pixel, 15 and 16 meaning 5-5-5 and 5-6-5; `other` for a count
// that no format has (the BMP reader makes those custom, the PNG reader 24-bit).
constexpr TPixelFormat PixelFormatForBits(int bits, TPixelFormat other = pfCustom) {
  switch (bits) {
    case 1:
      return pf1bit;
    case 4:
      return pf4bit;
    case 8:
      return pf8bit;
    case 15:
      return pf15bit;
    case 16:
      return pf16bit;
    case 24:
      return pf24bit;
    case 32:
      return pf32bit;
    default:
      return other;
  }
}

enum THandleType { bmDIB, bmDDB };

enum TTransparentMode { tmAuto, tmFixed };

}  // namespace tinct
