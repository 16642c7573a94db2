/*
 * Packs bitmap rows into PNG row samples through one routine, which the constructor picks from the
 * sample kind, the image's depth or layout, and the written depth; Pack only forwards to it.
 * Palette indices are copied or repacked between depths. Grey-alpha and RGB(A) rows take their
 * alpha from the mask. Layouts without a routine of their own are first decoded into colours_. The
 * packer holds a reference to the image, which must outlive it.
 */
#include "png/encode/png_row_pack.h"

#include <cstring>

#include "image/size_limits.h"

namespace tinct {

namespace {

// Index of pixel x in a row packed at `Bits` bits, leftmost pixel in the high bits.
template <int Bits>
inline unsigned IndexAt(const uint8_t* row, int x) {
  if constexpr (Bits == 8) {
    return row[x];
  } else {
    const int bit = x * Bits;
    // For Bits 2 and x 5: bit 10 lies in byte 1, the shift is 8 - 2 - 2 = 4, and the mask 3 keeps
    // bits 5 and 4.
    return (row[bit >> 3] >> (8 - Bits - (bit & 7))) & ((1u << Bits) - 1);
  }
}

// The mask's alpha: the mask holds 255 - alpha.
inline uint8_t AlphaOf(uint8_t maskByte) {
  // For a byte, ~m equals 255 - m: mask 0, opaque, gives alpha 255.
  return uint8_t(~maskByte);
}

}  // namespace

template <int From, int To>
void PngRowPacker::PackIndices(PngRowPacker& p, int y, uint8_t* out) {
  const uint8_t* row = p.image_.Row(y);
  const int width = p.width_;
  if constexpr (From == To) {
    // The product is taken in 64 bits so that a wide row cannot overflow int.
    const int64_t bits = int64_t(width) * From;
    const size_t bytes = size_t(RowBytes(width, From));
    std::memcpy(out, row, bytes);
    // The bits past the last pixel are cleared: width 3 at 1 bit leaves 3 used bits and the mask
    // 0xE0.
    if (const int used = int(bits & 7)) out[bytes - 1] &= uint8_t(0xFF << (8 - used));
  } else if constexpr (To == 8) {
    for (int x = 0; x < width; ++x) out[x] = uint8_t(IndexAt<From>(row, x));
  } else {
    constexpr int kPerByte = 8 / To;
    unsigned byte = 0;
    int filled = 0;
    for (int x = 0; x < width; ++x) {
      // Only the low To bits are kept, which is why every index must fit the written depth.
      byte = (byte << To) | (IndexAt<From>(row, x) & ((1u << To) - 1));
      if (++filled == kPerByte) {
        *out++ = uint8_t(byte);
        byte = 0;
        filled = 0;
      }
    }
    // A partial last byte is shifted to its high bits, leaving the low bits zero: at 4 bits with
    // one pixel pending, the shift is 4.
    if (filled) *out = uint8_t(byte << (To * (kPerByte - filled)));
  }
}

void PngRowPacker::PackGreyAlpha(PngRowPacker& p, int y, uint8_t* out) {
  const uint8_t* grey = p.image_.Row(y);
  const uint8_t* mask = p.mask_->Row(y);
  for (int x = 0; x < p.width_; ++x) {
    out[2 * x] = grey[x];
    out[2 * x + 1] = AlphaOf(mask[x]);
  }
}

// Rows of blue, green, red (and an unused byte for 4-byte pixels).
template <int SourceBytes, bool Alpha>
void PngRowPacker::PackBgr(PngRowPacker& p, int y, uint8_t* out) {
  constexpr int kOut = Alpha ? 4 : 3;
  const uint8_t* s = p.image_.Row(y);
  const uint8_t* mask = Alpha ? p.mask_->Row(y) : nullptr;
  for (int x = 0; x < p.width_; ++x, s += SourceBytes, out += kOut) {
    // The source's bytes are reversed, so a blue, green, red pixel comes out red, green, blue; for
    // 4-byte sources, the fourth byte is skipped by the stride.
    out[0] = s[2];
    out[1] = s[1];
    out[2] = s[0];
    if constexpr (Alpha) out[3] = AlphaOf(mask[x]);
  }
}

template <bool Alpha>
void PngRowPacker::PackDecoded(PngRowPacker& p, int y, uint8_t* out) {
  constexpr int kOut = Alpha ? 4 : 3;
  // The decoder fills colours_ with width values for the whole row, which the loop then splits
  // into bytes.
  p.decode_(p.image_, p.image_.Row(y), 0, p.width_, p.colours_.data());
  const uint8_t* mask = Alpha ? p.mask_->Row(y) : nullptr;
  for (int x = 0; x < p.width_; ++x, out += kOut) {
    const uint32_t c = p.colours_[size_t(x)];  // 0x00RRGGBB
    out[0] = uint8_t(c >> 16);
    out[1] = uint8_t(c >> 8);
    out[2] = uint8_t(c);
    if constexpr (Alpha) out[3] = AlphaOf(mask[x]);
  }
}

namespace {

// Depth 1, 2, 4, 8 as 0..3.
constexpr int DepthSlot(int depth) {
  // Any depth other than 1, 2 or 4 takes slot 3, the 8-bit one.
  return depth == 1 ? 0 : depth == 2 ? 1 : depth == 4 ? 2 : 3;
}

}  // namespace

int PngRowPacker::BitsPerPixel(PngSamples samples, int depth) {
  switch (samples) {
    case PngSamples::Indices:
      return depth;
    case PngSamples::GreyAlpha:
      return 16;
    case PngSamples::Rgb:
      return 24;
    // Rgba, the only kind left, has four 8-bit samples.
    default:
      return 32;
  }
}

PngRowPacker::PngRowPacker(const TBitmapImage& image, const TBitmapImage* mask, PngSamples samples,
                           int depth)
    : image_(image), mask_(mask), width_(image.width), bitsPerPixel_(BitsPerPixel(samples, depth)) {
  switch (samples) {
    case PngSamples::Indices: {
      using P = PngRowPacker;
      static constexpr Routine kIndices[4][4] = {{&P::PackIndices<1, 1>, &P::PackIndices<1, 2>,
                                                  &P::PackIndices<1, 4>, &P::PackIndices<1, 8>},
                                                 {&P::PackIndices<2, 1>, &P::PackIndices<2, 2>,
                                                  &P::PackIndices<2, 4>, &P::PackIndices<2, 8>},
                                                 {&P::PackIndices<4, 1>, &P::PackIndices<4, 2>,
                                                  &P::PackIndices<4, 4>, &P::PackIndices<4, 8>},
                                                 {&P::PackIndices<8, 1>, &P::PackIndices<8, 2>,
                                                  &P::PackIndices<8, 4>, &P::PackIndices<8, 8>}};
      // The row is the image's own depth and the column the written depth: a 4-bit image written
      // at 8 bits takes [2][3], PackIndices<4, 8>.
      pack_ = kIndices[DepthSlot(image.bitsPerPixel)][DepthSlot(depth)];
      return;
    }
    case PngSamples::GreyAlpha:
      // The image's depth is not checked here: each byte is taken as one grey level.
      pack_ = &PackGreyAlpha;
      return;
    case PngSamples::Rgb:
    case PngSamples::Rgba:
      break;
  }
  const bool alpha = samples == PngSamples::Rgba;
  // Only Rgb24 and Bgrx32 are read directly; every other layout goes through a row decoder.
  switch (image.Layout()) {
    case PixelLayout::Rgb24:
      pack_ = alpha ? &PackBgr<3, true> : &PackBgr<3, false>;
      break;
    case PixelLayout::Bgrx32:
      pack_ = alpha ? &PackBgr<4, true> : &PackBgr<4, false>;
      break;
    default:
      decode_ = SelectRowDecoder(image);
      // One row of colours is sized here once and reused by every Pack.
      colours_.resize(size_t(width_));
      pack_ = alpha ? &PackDecoded<true> : &PackDecoded<false>;
      break;
  }
}

}  // namespace tinct
