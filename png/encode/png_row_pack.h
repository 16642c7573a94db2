#pragma once

#include <cstdint>
#include <vector>

#include "image/bitmap_image.h"
#include "image/pixel_rows.h"

namespace tinct {

// The samples of a PNG row: palette indices or grey levels packed at a depth (colour types 3
// and 0), grey and alpha (4), RGB (2) or RGB and alpha (6), all but the first at 8 bits.
enum class PngSamples { Indices, GreyAlpha, Rgb, Rgba };

// Turns rows of a bitmap, and of its alpha mask, into PNG rows, through a routine bound once
// per image.
class PngRowPacker {
 public:
  // `depth` is the depth of Indices (1, 2, 4 or 8; every index must fit it); `mask`, the 8-bit
  // mask (0 opaque) of GreyAlpha and Rgba, has the image's size. GreyAlpha takes 8-bit indices
  // as grey levels.
  PngRowPacker(const TBitmapImage& image, const TBitmapImage* mask, PngSamples samples, int depth);

  int BitsPerPixel() const { return bitsPerPixel_; }
  static int BitsPerPixel(PngSamples samples, int depth);

  // Writes the samples of row y, the unused low bits of a last byte zero.
  void Pack(int y, uint8_t* out) { pack_(*this, y, out); }

 private:
  using Routine = void (*)(PngRowPacker& p, int y, uint8_t* out);
  template <int From, int To>
  static void PackIndices(PngRowPacker& p, int y, uint8_t* out);
  static void PackGreyAlpha(PngRowPacker& p, int y, uint8_t* out);
  template <int SourceBytes, bool Alpha>
  static void PackBgr(PngRowPacker& p, int y, uint8_t* out);
  template <bool Alpha>
  static void PackDecoded(PngRowPacker& p, int y, uint8_t* out);

  const TBitmapImage& image_;
  const TBitmapImage* mask_;
  int width_;
  int bitsPerPixel_;
  Routine pack_ = nullptr;
  RowDecoder decode_ = nullptr;
  std::vector<uint32_t>
      colours_;  // one decoded row, for the formats without a routine of their own
};

}  // namespace tinct
