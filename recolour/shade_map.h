#pragma once

#include <array>
#include <cstdint>

#include "image/bitmap_image.h"
#include "recolour/palette_table.h"

namespace tinct {

// The effect of the thirteen comparisons of one pixel, for fixed selections, worked out once for
// every pixel value an image can hold. Applying it to a run of pixels gives exactly what comparing
// and writing them one shade at a time through the canvas would give.
class TShadeMap {
 public:
  // `image` gives the layout and colour table only; its pixels are not read.
  TShadeMap(const TBitmapImage& image, const TPaletteTable& table, int source, int target);

  int Source() const { return source_; }
  int Target() const { return target_; }

  // Whether any pixel in [first, last) (pixel numbers in pass order, row by row) would be
  // written, even with its own value: the first write is what makes the work copy private.
  bool WritesAny(const TBitmapImage& image, int64_t first, int64_t last) const;
  void Apply(TBitmapImage& image, int64_t first, int64_t last) const;

 private:
  // Small open-addressed set of the source colours of a direct-colour image, with the raw value
  // a pixel of that colour ends with.
  static constexpr int kSlotBits = 6;
  static constexpr uint32_t kEmptySlot = 0xFFFFFFFF;  // matches no 0x00RRGGBB pixel
  struct Slot {
    uint32_t colour = kEmptySlot;  // 0x00RRGGBB
    uint32_t raw = 0;
  };
  static size_t SlotOf(uint32_t colour) { return (colour * 2654435761u) >> (32 - kSlotBits); }
  const Slot* Find(uint32_t colour) const {
    for (size_t s = SlotOf(colour);; s = (s + 1) & ((1u << kSlotBits) - 1)) {
      if (slots_[s].colour == colour) return &slots_[s];
      if (slots_[s].colour == kEmptySlot) return nullptr;
    }
  }
  void BuildIndexed(const TBitmapImage& image, const TPaletteTable& table);
  void BuildDirect(const TBitmapImage& image, const TPaletteTable& table);

  int source_;
  int target_;
  PixelLayout layout_;
  std::array<uint8_t, 256> next_{};  // indexed: the value a pixel value ends with
  std::array<bool, 256> writes_{};   // indexed: whether that value is written at all
  std::array<Slot, (1u << kSlotBits)> slots_{};
  bool anyMatch_ = false;
};

}  // namespace tinct
