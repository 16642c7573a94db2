#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "image/color.h"
#include "image/palette.h"
#include "image/pixel_format.h"

namespace tinct {

// The red, green and blue masks of the pixel layouts that have names.
inline constexpr std::array<uint32_t, 3> kMasks565{0xF800, 0x07E0, 0x001F};
inline constexpr std::array<uint32_t, 3> kMasks555{0x7C00, 0x03E0, 0x001F};
inline constexpr std::array<uint32_t, 3> kMasks888{0xFF0000, 0x00FF00, 0x0000FF};

// How the pixel bits of an image are laid out; chosen once per image so that row loops never
// re-test the format.
enum class PixelLayout {
  Indexed1,
  Indexed2,
  Indexed4,
  Indexed8,
  Masked16,
  Rgb24,
  Bgrx32,
  Masked32
};

inline constexpr uint32_t kBiRgb = 0;
inline constexpr uint32_t kBiRle8 = 1;
inline constexpr uint32_t kBiRle4 = 2;
inline constexpr uint32_t kBiBitfields = 3;

// The bits of a colour channel inside a masked pixel value.
struct MaskChannel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
};

// Leaves new bytes as the heap gives them. AllocatePixels fills every store it makes; only a reader
// that writes every row itself takes a store unfilled (TBitmap::SetSizeUnfilled).
template <class T>
struct UnfilledAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UnfilledAllocator<U>;
  };
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using TPixelBytes = std::vector<uint8_t, UnfilledAllocator<uint8_t>>;

// The pixels and everything that travels with them; Bitmaps share one of these until a write.
struct TBitmapImage {
  int width = 0;
  int height = 0;
  TPixelFormat format = pfDevice;  // what PixelFormat reports
  bool device = true;              // held in the display's format
  int bitsPerPixel = 32;
  uint32_t compression = kBiRgb;     // plain, or plain with masks
  std::array<uint32_t, 3> masks{};   // red, green, blue; all 0 when the format has none
  std::vector<TRGBQuad> colorTable;  // indexed images: 2^bits entries or fewer from a file
  TPalettePtr palette;               // given by a Palette write or a file's optional table
  mutable TPalettePtr tablePalette;  // made from the colour table on first read
  bool topDown = false;
  uint32_t stride = 0;
  TPixelBytes pixels;

  // Kept from a BMP file so that the writer can give it back.
  bool coreHeader = false;
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
  uint32_t colorsUsed = 0;
  uint32_t colorsImportant = 0;
  std::vector<uint8_t> keptFile;  // a run-length-encoded file as read
  int missingRows = 0;            // rows a BMP file's pixel data ended before, left at 0

  PixelLayout Layout() const;
  bool Indexed() const { return bitsPerPixel <= 8; }
  bool HasPixels() const { return !pixels.empty(); }

  uint8_t* Row(int r) { return pixels.data() + size_t(topDown ? r : height - 1 - r) * stride; }
  const uint8_t* Row(int r) const {
    return pixels.data() + size_t(topDown ? r : height - 1 - r) * stride;
  }

  // The masks this image's pixels are decoded through (the 15-bit ones when it has none).
  std::array<MaskChannel, 3> Channels() const;

  // Takes the pixel format of `other`: format, kind, bits, compression, masks, colour table and
  // a copy of its palette. Size and pixels stay as they are.
  void CopyFormat(const TBitmapImage& other);

  // Same size, format, tables, palette and pixels; no kept file bytes.
  std::unique_ptr<TBitmapImage> Clone() const;
  // The same with a pixel store of the same size whose bytes are left unset, for a writer of
  // every byte.
  std::unique_ptr<TBitmapImage> CloneUnfilled() const;
};

// A new device-independent image of the given format and size, zero-filled, with the colour
// table or masks the format brings (the palette argument is the 1-bit format's "current
// palette"). Fails with EOutOfResources beyond the pixel-store limit.
std::unique_ptr<TBitmapImage> MakeImage(TPixelFormat format, int width, int height,
                                        const TPalette* currentPalette = nullptr);

// Allocates the pixels for the image's width, height and bits per pixel, every byte `fill`.
void AllocatePixels(TBitmapImage& image, uint8_t fill = 0);
// The same store with its bytes left unset, for a writer of every byte.
void AllocateUnfilledPixels(TBitmapImage& image);

std::vector<TRGBQuad> DefaultColorTable(TPixelFormat format, const TPalette* currentPalette);

TPalettePtr PaletteFromColorTable(const std::vector<TRGBQuad>& table);

std::array<MaskChannel, 3> ChannelsFromMasks(const std::array<uint32_t, 3>& masks);

}  // namespace tinct
