/*
 * Builds and describes TBitmapImage pixel stores. It maps bits per pixel to a PixelLayout, turns
 * the RGB masks into shift-and-width channels, copies formats and whole images, allocates stores
 * within the size limits, and makes the default colour tables for the indexed formats. MakeImage
 * ties these together: it picks the bits, compression and masks for a pixel format, sets the
 * default table and allocates a zero-filled store.
 */
#include "image/bitmap_image.h"

#include <bit>
#include <cstring>
#include <optional>

#include "image/exceptions.h"
#include "image/size_limits.h"

namespace tinct {

// Any bit depth other than 1, 2, 4, 8, 16 or 24 falls to a 32-bit layout. It is plain BGRX when
// the masks are 8-8-8 or absent, and masked otherwise.
PixelLayout TBitmapImage::Layout() const {
  switch (bitsPerPixel) {
    case 1:
      return PixelLayout::Indexed1;
    case 2:
      return PixelLayout::Indexed2;
    case 4:
      return PixelLayout::Indexed4;
    case 8:
      return PixelLayout::Indexed8;
    case 16:
      return PixelLayout::Masked16;
    case 24:
      return PixelLayout::Rgb24;
    default:
      return masks == kMasks888 || masks == std::array<uint32_t, 3>{} ? PixelLayout::Bgrx32
                                                                      : PixelLayout::Masked32;
  }
}

// For example, 0x07E0 gives a shift of 5, and 0x07E0 >> 5 = 0x3F gives 6 bits. A zero mask leaves
// its channel all zero.
std::array<MaskChannel, 3> ChannelsFromMasks(const std::array<uint32_t, 3>& masks) {
  std::array<MaskChannel, 3> out{};
  for (size_t i = 0; i < 3; ++i) {
    const uint32_t m = masks[i];
    if (m == 0) continue;
    const int shift = std::countr_zero(m);
    // Only the lowest contiguous run of bits counts; the bits above a gap are ignored.
    const int bits = std::countr_one(m >> shift);
    out[i] = {m, shift, bits};
  }
  return out;
}

// Explicit masks win. Otherwise a 16-bit bitfields image reads as 5-6-5, a plain 16-bit image as
// 5-5-5, and every other image as 8-8-8.
std::array<MaskChannel, 3> TBitmapImage::Channels() const {
  if (masks != std::array<uint32_t, 3>{}) return ChannelsFromMasks(masks);
  // Masks of 0 with compression 3 are written back as 5-6-5; they read the same way.
  if (bitsPerPixel == 16 && compression == kBiBitfields) return ChannelsFromMasks(kMasks565);
  if (bitsPerPixel == 16) return ChannelsFromMasks(kMasks555);
  return ChannelsFromMasks(kMasks888);
}

void TBitmapImage::CopyFormat(const TBitmapImage& other) {
  format = other.format;
  device = other.device;
  bitsPerPixel = other.bitsPerPixel;
  compression = other.compression;
  masks = other.masks;
  colorTable = other.colorTable;
  // The palette is cloned so that the two images never share one, and the cached table palette is
  // dropped because it may no longer match.
  palette = other.palette ? other.palette->Clone() : nullptr;
  tablePalette.reset();
}

std::unique_ptr<TBitmapImage> TBitmapImage::Clone() const {
  auto copy = CloneUnfilled();
  // The copy is skipped for an empty store.
  if (!pixels.empty()) std::memcpy(copy->pixels.data(), pixels.data(), pixels.size());
  return copy;
}

// The kept file bytes and missingRows are not copied. The resize goes through UnfilledAllocator,
// so the new bytes stay unset.
std::unique_ptr<TBitmapImage> TBitmapImage::CloneUnfilled() const {
  auto copy = std::make_unique<TBitmapImage>();
  copy->width = width;
  copy->height = height;
  copy->CopyFormat(*this);
  copy->topDown = topDown;
  copy->stride = stride;
  copy->pixels.resize(pixels.size());
  copy->coreHeader = coreHeader;
  copy->xPelsPerMeter = xPelsPerMeter;
  copy->yPelsPerMeter = yPelsPerMeter;
  copy->colorsUsed = colorsUsed;
  copy->colorsImportant = colorsImportant;
  return copy;
}

namespace {

// The stride is set even for an empty image, and becomes 0 when it would overflow. A zero width or
// height leaves no store. A size past the limits and a failed allocation both end as
// EOutOfResources. Without a fill value the bytes are left unset.
void MakeStore(TBitmapImage& image, std::optional<uint8_t> fill) {
  image.pixels.clear();
  image.stride = CheckedStride(image.width, image.bitsPerPixel).value_or(0);
  if (image.width <= 0 || image.height <= 0) return;
  auto bytes = CheckedStoreSize(image.width, image.height, image.bitsPerPixel);
  if (!bytes) throw EOutOfResources(msg::kOutOfResources);
  try {
    if (fill) {
      image.pixels.assign(*bytes, *fill);
    } else {
      image.pixels.resize(*bytes);
    }
  } catch (const std::bad_alloc&) {
    throw EOutOfResources(msg::kOutOfResources);
  }
}

}  // namespace

void AllocatePixels(TBitmapImage& image, uint8_t fill) {
  MakeStore(image, fill);
}

void AllocateUnfilledPixels(TBitmapImage& image) {
  MakeStore(image, std::nullopt);
}

namespace {

constexpr TRGBQuad Quad(uint8_t r, uint8_t g, uint8_t b) {
  return TRGBQuad{b, g, r, 0};
}

// Entry order fixes the indices: 0 is black, 7 is light grey, 8 is dark grey and 15 is white.
std::vector<TRGBQuad> SixteenColors() {
  return {Quad(0, 0, 0),       Quad(128, 0, 0),   Quad(0, 128, 0),   Quad(128, 128, 0),
          Quad(0, 0, 128),     Quad(128, 0, 128), Quad(0, 128, 128), Quad(192, 192, 192),
          Quad(128, 128, 128), Quad(255, 0, 0),   Quad(0, 255, 0),   Quad(255, 255, 0),
          Quad(0, 0, 255),     Quad(255, 0, 255), Quad(0, 255, 255), Quad(255, 255, 255)};
}

// The 256-colour halftone palette: the sixteen standard colours, a 6 x 6 x 6 colour cube and a
// ramp of 24 greys.
std::vector<TRGBQuad> HalftoneColors() {
  // The table holds 16 + 216 + 24 = 256 entries. Cube steps of 51 run from 0 to 255, and the greys
  // run from 8 to 238 in steps of 10.
  std::vector<TRGBQuad> table = SixteenColors();
  for (int r = 0; r < 6; ++r) {
    for (int g = 0; g < 6; ++g) {
      for (int b = 0; b < 6; ++b)
        table.push_back(Quad(uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51)));
    }
  }
  for (int i = 0; i < 24; ++i) {
    const uint8_t v = uint8_t(8 + i * 10);
    table.push_back(Quad(v, v, v));
  }
  return table;
}

}  // namespace

// The 1-bit table is black and white unless a current palette replaces its first two entries. The
// 4-bit table has the sixteen colours and the 8-bit table the halftone set; every other format has
// no table.
std::vector<TRGBQuad> DefaultColorTable(TPixelFormat format, const TPalette* currentPalette) {
  switch (format) {
    case pf1bit: {
      std::vector<TRGBQuad> table{Quad(0, 0, 0), Quad(255, 255, 255)};
      if (currentPalette) {
        auto entries = currentPalette->Entries();
        for (size_t i = 0; i < 2 && i < entries.size(); ++i)
          table[i] = Quad(entries[i].red, entries[i].green, entries[i].blue);
      }
      return table;
    }
    case pf4bit:
      return SixteenColors();
    case pf8bit:
      return HalftoneColors();
    default:
      return {};
  }
}

// At most 256 entries are taken; the flags byte of each entry is 0.
TPalettePtr PaletteFromColorTable(const std::vector<TRGBQuad>& table) {
  std::vector<TPaletteEntry> entries;
  entries.reserve(table.size());
  for (size_t i = 0; i < table.size() && i < 256; ++i)
    entries.push_back({table[i].red, table[i].green, table[i].blue, 0});
  return CreatePalette(entries);
}

// Negative sizes clamp to 0, and only pfDevice is marked as device. pf15bit is plain 16-bit, read
// as 5-5-5 through Channels, while pf16bit carries bitfields with 5-6-5 masks. Every other format
// is 32 bits per pixel.
std::unique_ptr<TBitmapImage> MakeImage(TPixelFormat format, int width, int height,
                                        const TPalette* currentPalette) {
  auto image = std::make_unique<TBitmapImage>();
  image->width = width < 0 ? 0 : width;
  image->height = height < 0 ? 0 : height;
  image->format = format;
  image->device = format == pfDevice;
  switch (format) {
    case pf1bit:
      image->bitsPerPixel = 1;
      break;
    case pf4bit:
      image->bitsPerPixel = 4;
      break;
    case pf8bit:
      image->bitsPerPixel = 8;
      break;
    case pf15bit:
      image->bitsPerPixel = 16;
      break;
    case pf16bit:
      image->bitsPerPixel = 16;
      image->compression = kBiBitfields;
      image->masks = kMasks565;
      break;
    case pf24bit:
      image->bitsPerPixel = 24;
      break;
    default:
      image->bitsPerPixel = 32;
      break;
  }
  image->colorTable = DefaultColorTable(format, currentPalette);
  AllocatePixels(*image);
  return image;
}

}  // namespace tinct
