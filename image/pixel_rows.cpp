/*
 * Translates between the stored forms of pixel rows and 0x00RRGGBB colours for each pixel layout
 * of a TBitmapImage. Whole rows go through a decoder and an encoder returned as function pointers
 * by SelectRowDecoder and SelectRowEncoder, while ReadPixel, WritePixel and EncodePixelValue do
 * the same conversions for one pixel. Indexed layouts map colours back to indices with one shared
 * nearest-entry search, through NearestColor, which caches answers per colour, or NearestIndex,
 * which does not. CopyRowPixels, RepeatedByte and FillRow work on raw stored bits without colour
 * conversion.
 */
#include "image/pixel_rows.h"

#include <cstring>

#include "image/size_limits.h"

namespace tinct {

namespace {

// Channels sit at bits 16, 8 and 0; the largest result, 3 x 255 x 255 = 195075, fits easily.
uint32_t SquaredDistance(uint32_t a, uint32_t b) {
  const int dr = int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF);
  const int dg = int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF);
  const int db = int(a & 0xFF) - int(b & 0xFF);
  return uint32_t(dr * dr + dg * dg + db * db);
}

// Channels of 8 bits or more keep their top 8 bits; narrower ones scale to 0..255 rounded to
// nearest, so a 5-bit 31 gives 255 and 16 gives (16 x 255 + 15) / 31 = 132.
uint8_t WidenChannel(uint32_t value, const MaskChannel& c) {
  if (c.bits == 0) return 0;
  const uint32_t v = (value & c.mask) >> c.shift;
  if (c.bits >= 8) return uint8_t(v >> (c.bits - 8));
  const uint32_t max = (1u << c.bits) - 1;
  return uint8_t((v * 255 + max / 2) / max);
}

// The inverse truncates instead: 132 into 5 bits is 132 >> 3 = 16, so a widened 16 narrows back to
// 16; a zero-bit channel contributes nothing.
uint32_t NarrowChannel(uint8_t value, const MaskChannel& c) {
  if (c.bits == 0) return 0;
  const uint32_t v =
      c.bits >= 8 ? uint32_t(value) << (c.bits - 8) : uint32_t(value) >> (8 - c.bits);
  return (v << c.shift) & c.mask;
}

uint32_t DecodeMasked(uint32_t value, const std::array<MaskChannel, 3>& ch) {
  return (uint32_t(WidenChannel(value, ch[0])) << 16) |
         (uint32_t(WidenChannel(value, ch[1])) << 8) | WidenChannel(value, ch[2]);
}

uint32_t EncodeMasked(uint32_t bgrx, const std::array<MaskChannel, 3>& ch) {
  return NarrowChannel(uint8_t(bgrx >> 16), ch[0]) | NarrowChannel(uint8_t(bgrx >> 8), ch[1]) |
         NarrowChannel(uint8_t(bgrx), ch[2]);
}

// --- decoders ---------------------------------------------------------------------------

template <int Bits>
void DecodeIndexed(const TBitmapImage& image, const uint8_t* row, int x0, int count,
                   uint32_t* out) {
  constexpr int kPerByte = 8 / Bits;
  constexpr unsigned kMask = (1u << Bits) - 1;
  uint32_t lut[256];
  const size_t n = image.colorTable.size() < 256 ? image.colorTable.size() : 256;
  // The table is rebuilt on each call; indices past the image's colour table read as 0.
  for (size_t i = 0; i < 256; ++i) lut[i] = i < n ? QuadToBgrx(image.colorTable[i]) : 0;
  for (int i = 0; i < count; ++i) {
    const int x = x0 + i;
    // Pixels are packed from the high bits down: with Bits 1, pixel 9 sits in byte 1 at shift 6;
    // with Bits 4, pixel 3 sits in byte 1 at shift 0.
    const int shift = 8 - Bits * (x % kPerByte + 1);
    out[i] = lut[(row[x / kPerByte] >> shift) & kMask];
  }
}

void DecodeIndexed8(const TBitmapImage& image, const uint8_t* row, int x0, int count,
                    uint32_t* out) {
  uint32_t lut[256];
  const size_t n = image.colorTable.size() < 256 ? image.colorTable.size() : 256;
  for (size_t i = 0; i < 256; ++i) lut[i] = i < n ? QuadToBgrx(image.colorTable[i]) : 0;
  for (int i = 0; i < count; ++i) out[i] = lut[row[x0 + i]];
}

void DecodeMasked16(const TBitmapImage& image, const uint8_t* row, int x0, int count,
                    uint32_t* out) {
  const auto ch = image.Channels();
  for (int i = 0; i < count; ++i) {
    const uint8_t* p = row + 2 * (x0 + i);
    out[i] = DecodeMasked(uint32_t(p[0]) | (uint32_t(p[1]) << 8), ch);
  }
}

void DecodeRgb24(const TBitmapImage&, const uint8_t* row, int x0, int count, uint32_t* out) {
  const uint8_t* p = row + 3 * x0;
  // Stored bytes are blue, green, red, and are reassembled as 0x00RRGGBB.
  for (int i = 0; i < count; ++i, p += 3)
    out[i] = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

void DecodeBgrx32(const TBitmapImage&, const uint8_t* row, int x0, int count, uint32_t* out) {
  std::memcpy(out, row + 4 * size_t(x0), 4 * size_t(count));
  // The fourth stored byte is dropped so the result is a plain colour.
  for (int i = 0; i < count; ++i) out[i] &= 0x00FFFFFF;
}

void DecodeMasked32(const TBitmapImage& image, const uint8_t* row, int x0, int count,
                    uint32_t* out) {
  const auto ch = image.Channels();
  for (int i = 0; i < count; ++i) {
    uint32_t v;
    std::memcpy(&v, row + 4 * size_t(x0 + i), 4);
    out[i] = DecodeMasked(v, ch);
  }
}

// --- encoders ---------------------------------------------------------------------------

template <int Bits>
void EncodeIndexed(const TBitmapImage&, NearestColor& nearest, const uint32_t* in, int x0,
                   int count, uint8_t* row) {
  constexpr int kPerByte = 8 / Bits;
  constexpr unsigned kMask = (1u << Bits) - 1;
  for (int i = 0; i < count; ++i) {
    const int x = x0 + i;
    const int shift = 8 - Bits * (x % kPerByte + 1);
    uint8_t& b = row[x / kPerByte];
    // Only this pixel's field is cleared and rewritten, since its neighbours share the byte; the
    // index is cut to the field width.
    b = uint8_t((b & ~(kMask << shift)) | ((nearest.Find(in[i]) & kMask) << shift));
  }
}

void EncodeIndexed8(const TBitmapImage&, NearestColor& nearest, const uint32_t* in, int x0,
                    int count, uint8_t* row) {
  for (int i = 0; i < count; ++i) row[x0 + i] = nearest.Find(in[i]);
}

void EncodeMasked16(const TBitmapImage& image, NearestColor&, const uint32_t* in, int x0, int count,
                    uint8_t* row) {
  const auto ch = image.Channels();
  for (int i = 0; i < count; ++i) {
    const uint32_t v = EncodeMasked(in[i], ch);
    row[2 * (x0 + i)] = uint8_t(v);
    row[2 * (x0 + i) + 1] = uint8_t(v >> 8);
  }
}

void EncodeRgb24(const TBitmapImage&, NearestColor&, const uint32_t* in, int x0, int count,
                 uint8_t* row) {
  uint8_t* p = row + 3 * size_t(x0);
  for (int i = 0; i < count; ++i, p += 3) {
    p[0] = uint8_t(in[i]);
    p[1] = uint8_t(in[i] >> 8);
    p[2] = uint8_t(in[i] >> 16);
  }
}

void EncodeBgrx32(const TBitmapImage&, NearestColor&, const uint32_t* in, int x0, int count,
                  uint8_t* row) {
  // The colours are stored as given, top byte included.
  std::memcpy(row + 4 * size_t(x0), in, 4 * size_t(count));
}

void EncodeMasked32(const TBitmapImage& image, NearestColor&, const uint32_t* in, int x0, int count,
                    uint8_t* row) {
  const auto ch = image.Channels();
  for (int i = 0; i < count; ++i) {
    const uint32_t v = EncodeMasked(in[i], ch);
    std::memcpy(row + 4 * size_t(x0 + i), &v, 4);
  }
}

}  // namespace

NearestColor::NearestColor(std::span<const TRGBQuad> table)
    : cacheKey_(kCacheSize, 0xFFFFFFFF), cacheValue_(kCacheSize, 0) {
  table_.reserve(table.size());
  // At most 256 entries are kept, so every index fits a uint8_t.
  for (size_t i = 0; i < table.size() && i < 256; ++i) table_.push_back(QuadToBgrx(table[i]));
}

// The nearest-entry rule shared by the cached search and the single look-up.
template <typename EntryAt>
static uint8_t SearchNearest(size_t count, EntryAt entryAt, uint32_t bgrx) {
  // With an empty table nothing is compared and index 0 is returned.
  uint32_t best = UINT32_MAX;
  uint8_t bestIndex = 0;
  for (size_t i = 0; i < count && i < 256; ++i) {
    const uint32_t d = SquaredDistance(entryAt(i), bgrx);
    // The strict comparison keeps the first of equally near entries.
    if (d < best) {
      best = d;
      bestIndex = uint8_t(i);
      // An exact match cannot be beaten, so the scan stops there.
      if (d == 0) break;
    }
  }
  return bestIndex;
}

uint8_t NearestColor::Find(uint32_t bgrx) {
  bgrx &= 0x00FFFFFF;
  // The slot folds the high colour bits into the low twelve: 0x123456 ^ 0x000123 = 0x123575, slot
  // 0x575. A colour that lands in an occupied slot evicts the previous one.
  const size_t slot = (bgrx ^ (bgrx >> 12)) & (kCacheSize - 1);
  if (cacheKey_[slot] == bgrx) return cacheValue_[slot];
  const uint8_t index = SearchNearest(
      table_.size(), [&](size_t i) { return table_[i]; }, bgrx);
  cacheKey_[slot] = bgrx;
  cacheValue_[slot] = index;
  return index;
}

uint8_t NearestIndex(std::span<const TRGBQuad> table, uint32_t bgrx) {
  return SearchNearest(
      table.size(), [&](size_t i) { return QuadToBgrx(table[i]); }, bgrx & 0x00FFFFFF);
}

RowDecoder SelectRowDecoder(const TBitmapImage& image) {
  switch (image.Layout()) {
    case PixelLayout::Indexed1:
      return DecodeIndexed<1>;
    case PixelLayout::Indexed2:
      return DecodeIndexed<2>;
    case PixelLayout::Indexed4:
      return DecodeIndexed<4>;
    case PixelLayout::Indexed8:
      return DecodeIndexed8;
    case PixelLayout::Masked16:
      return DecodeMasked16;
    case PixelLayout::Rgb24:
      return DecodeRgb24;
    case PixelLayout::Bgrx32:
      return DecodeBgrx32;
    case PixelLayout::Masked32:
      return DecodeMasked32;
  }
  // A layout value the switch does not name is handled as 32-bit.
  return DecodeBgrx32;
}

RowEncoder SelectRowEncoder(const TBitmapImage& image) {
  switch (image.Layout()) {
    case PixelLayout::Indexed1:
      return EncodeIndexed<1>;
    case PixelLayout::Indexed2:
      return EncodeIndexed<2>;
    case PixelLayout::Indexed4:
      return EncodeIndexed<4>;
    case PixelLayout::Indexed8:
      return EncodeIndexed8;
    case PixelLayout::Masked16:
      return EncodeMasked16;
    case PixelLayout::Rgb24:
      return EncodeRgb24;
    case PixelLayout::Bgrx32:
      return EncodeBgrx32;
    case PixelLayout::Masked32:
      return EncodeMasked32;
  }
  return EncodeBgrx32;
}

uint32_t ReadPixel(const TBitmapImage& image, int x, int y) {
  const uint8_t* row = image.Row(y);
  switch (image.Layout()) {
    case PixelLayout::Indexed1:
    case PixelLayout::Indexed2:
    case PixelLayout::Indexed4:
    case PixelLayout::Indexed8: {
      const int bits = image.bitsPerPixel;
      const int perByte = 8 / bits;
      // Same packing as DecodeIndexed, high bits first; at 8 bits the shift is 0 and the whole
      // byte is the index.
      const unsigned v = (row[x / perByte] >> (8 - bits * (x % perByte + 1))) & ((1u << bits) - 1);
      return v < image.colorTable.size() ? QuadToBgrx(image.colorTable[v]) : 0;
    }
    case PixelLayout::Masked16:
      return DecodeMasked(uint32_t(row[2 * x]) | (uint32_t(row[2 * x + 1]) << 8), image.Channels());
    case PixelLayout::Rgb24: {
      const uint8_t* p = row + 3 * size_t(x);
      return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }
    case PixelLayout::Bgrx32: {
      uint32_t v;
      std::memcpy(&v, row + 4 * size_t(x), 4);
      return v & 0x00FFFFFF;
    }
    case PixelLayout::Masked32: {
      uint32_t v;
      std::memcpy(&v, row + 4 * size_t(x), 4);
      return DecodeMasked(v, image.Channels());
    }
  }
  return 0;
}

uint32_t EncodePixelValue(const TBitmapImage& image, uint32_t bgrx) {
  switch (image.Layout()) {
    case PixelLayout::Indexed1:
    case PixelLayout::Indexed2:
    case PixelLayout::Indexed4:
    case PixelLayout::Indexed8:
      return NearestIndex(image.colorTable, bgrx);
    case PixelLayout::Masked16:
    case PixelLayout::Masked32:
      return EncodeMasked(bgrx, image.Channels());
    case PixelLayout::Rgb24:
    case PixelLayout::Bgrx32:
      // The fourth byte is cleared here; WritePixel then carries over any spare bits from the
      // stored pixel.
      return bgrx & 0x00FFFFFF;
  }
  return 0;
}

void WritePixel(TBitmapImage& image, int x, int y, uint32_t bgrx) {
  uint8_t* row = image.Row(y);
  const uint32_t v = EncodePixelValue(image, bgrx);
  const int bits = image.bitsPerPixel;
  // Sub-byte depths read, modify and write back their field within the shared byte, as
  // EncodeIndexed does.
  if (bits < 8) {
    const int perByte = 8 / bits;
    const int shift = 8 - bits * (x % perByte + 1);
    const unsigned mask = ((1u << bits) - 1) << shift;
    uint8_t& b = row[x / perByte];
    b = uint8_t((b & ~mask) | ((v << shift) & mask));
    return;
  }
  uint8_t* p = row + size_t(x) * size_t(bits / 8);
  uint32_t kept = 0;
  // The old pixel is read only when the layout has spare bits; for 5-5-5 the spare mask is 0x8000,
  // so the top bit is kept while the colour bits are replaced.
  if (const uint32_t spare = SpareBits(image)) {
    for (int i = 0; i < bits / 8; ++i) kept |= uint32_t(p[i]) << (8 * i);
    kept &= spare;
  }
  for (int i = 0; i < bits / 8; ++i) p[i] = uint8_t((v | kept) >> (8 * i));
}

uint32_t SpareBits(const TBitmapImage& image) {
  if (image.bitsPerPixel != 16 && image.bitsPerPixel != 32) return 0;
  const std::array<MaskChannel, 3> ch = image.Channels();
  const uint32_t all = image.bitsPerPixel == 16 ? 0xFFFF : 0xFFFFFFFF;
  // For masks 0x7C00, 0x03E0 and 0x001F the union is 0x7FFF, leaving 0x8000; for a 32-bit pixel
  // whose masks cover the low three bytes, it leaves 0xFF000000.
  return all & ~(ch[0].mask | ch[1].mask | ch[2].mask);
}

void CopyRowPixels(const uint8_t* from, uint8_t* to, int count, int bitsPerPixel) {
  const size_t bits = size_t(count) * size_t(bitsPerPixel);
  std::memcpy(to, from, bits / 8);
  // A partial last byte takes only its high bits from the source: 3 one-bit pixels give rest 3 and
  // keep 0x1F, so only the top three bits are copied.
  if (const size_t rest = bits % 8) {
    const uint8_t keep = uint8_t(0xFF >> rest);  // the low bits belong to later pixels
    to[bits / 8] = uint8_t((to[bits / 8] & keep) | (from[bits / 8] & ~keep));
  }
}

std::optional<uint8_t> RepeatedByte(uint32_t value, int bitsPerPixel) {
  if (bitsPerPixel < 8) {
    uint8_t pattern = 0;
    for (int i = 0; i < 8 / bitsPerPixel; ++i)
      pattern = uint8_t((pattern << bitsPerPixel) | (value & ((1u << bitsPerPixel) - 1)));
    return pattern;
  }
  const uint8_t first = uint8_t(value);
  for (int i = 1; i < bitsPerPixel / 8; ++i)
    if (uint8_t(value >> (8 * i)) != first) return std::nullopt;
  return first;
}

void FillRow(uint8_t* row, int width, int bitsPerPixel, uint32_t value) {
  // Only the pixel bytes are filled, not the padding up to the row stride.
  const size_t rowBytes = size_t(RowBytes(width, bitsPerPixel));
  if (const auto byte = RepeatedByte(value, bitsPerPixel)) {
    std::memset(row, *byte, rowBytes);
    return;
  }
  const size_t bytes = size_t(bitsPerPixel / 8);
  // Otherwise the value's first bits/8 bytes in memory are written at each pixel; this path is
  // reached only at 8 bits or more, so the row length is a whole number of pixels.
  for (size_t at = 0; at < rowBytes; at += bytes) std::memcpy(row + at, &value, bytes);
}

}  // namespace tinct
