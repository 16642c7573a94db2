#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "image/bitmap_image.h"
#include "recolour/palette_table.h"

namespace tinct {

// The effect of the comparisons of one pixel with every shade of the source ramp, for fixed
// selections, worked out once for every pixel value an image can hold. Applying it to a run of
// pixels gives exactly what comparing and writing them one shade at a time through the canvas
// would give.
class TShadeMap {
 public:
  // `image` gives the layout and colour table only; its pixels are not read. `from` holds the
  // source ramp's colours shade by shade, `to` the colour written for each of them, or nothing
  // when there is no target (matches write nothing).
  TShadeMap(const TBitmapImage& image, std::span<const TColor> from, std::span<const TColor> to);

  // Whether any pixel in [first, last) (pixel numbers in pass order, row by row) would be
  // written, even with its own value: the first write is what makes the work copy private.
  bool WritesAny(const TBitmapImage& image, int64_t first, int64_t last) const;
  void Apply(TBitmapImage& image, int64_t first, int64_t last) const;

 private:
  // Open-addressed set of the source colours of a direct-colour image, with the raw value a pixel
  // of that colour ends with; at most a quarter full, so that a miss mostly ends at the first
  // slot. A bit per value of the colour's low 12 bits turns most pixels away before that.
  static constexpr uint32_t kEmptySlot = 0xFFFFFFFF;  // matches no 0x00RRGGBB pixel
  struct Slot {
    uint32_t colour = kEmptySlot;  // 0x00RRGGBB
    uint32_t raw = 0;
  };
  size_t SlotOf(uint32_t colour) const { return (colour * 2654435761u) >> slotShift_; }
  const Slot* Find(uint32_t colour) const {
    if (!((near_[(colour >> 6) & 63] >> (colour & 63)) & 1)) return nullptr;
    for (size_t s = SlotOf(colour);; s = (s + 1) & slotMask_) {
      if (slots_[s].colour == colour) return &slots_[s];
      if (slots_[s].colour == kEmptySlot) return nullptr;
    }
  }
  void BuildIndexed(const TBitmapImage& image, std::span<const TColor> from,
                    std::span<const TColor> to);
  void BuildDirect(const TBitmapImage& image, std::span<const TColor> from,
                   std::span<const TColor> to);

  PixelLayout layout_;
  std::array<uint8_t, 256> next_{};  // indexed: the value a pixel value ends with
  std::array<bool, 256> writes_{};   // indexed: whether that value is written at all
  std::vector<Slot> slots_;
  std::array<uint64_t, 64> near_{};
  int slotShift_ = 32;
  size_t slotMask_ = 0;
  bool anyMatch_ = false;
};

}  // namespace tinct
