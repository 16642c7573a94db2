#pragma once

#include <array>
#include <cstdint>
#include <memory>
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
  // `hidden`, when given, is an 8-bit mask of the image's size whose 255 marks a wholly
  // transparent pixel: such a pixel shows no colour, and is never written.
  bool WritesAny(const TBitmapImage& image, int64_t first, int64_t last,
                 const TBitmapImage* hidden = nullptr) const;
  // Gives the pixels [first, last) of `to` what the comparisons would make of those of `from`:
  // the same image, or one of the same size and layout whose store is being filled as the pass
  // goes (of at least 8 bits a pixel: smaller pixels share their bytes with the next ones).
  // Pixels that `hidden` marks keep their value.
  void Apply(const TBitmapImage& from, TBitmapImage& to, int64_t first, int64_t last,
             const TBitmapImage* hidden = nullptr) const;

  // Whether the map was made for an image of the same pixel format and colour table and for
  // the same colours, so that it serves `image` exactly as a new one would.
  bool MadeFor(const TBitmapImage& image, std::span<const TColor> from,
               std::span<const TColor> to) const;

 private:
  // Open-addressed set of the source colours of a direct-colour image, with the colour bits a
  // pixel of that colour ends with (its spare bits stay); at most a quarter full. In front of it,
  // a table on the colour's low 12 bits turns most pixels away at once and sends most of the
  // others straight to their slot.
  static constexpr uint32_t kEmptySlot = 0xFFFFFFFF;  // matches no 0x00RRGGBB pixel
  static constexpr uint32_t kNearBits = 0xFFF;
  static constexpr uint16_t kCrowded = 0xFFFF;  // several source colours end in these bits
  struct Slot {
    uint32_t colour = kEmptySlot;  // 0x00RRGGBB
    uint32_t raw = 0;
  };
  // The set as a pixel loop reads it, copied into the loop's registers: the loop's stores into
  // the image could alias the map's own members, which would then be read again at every pixel.
  struct Lookup {
    const uint16_t* near;  // 0: no source colour; else its slot + 1, or kCrowded
    const Slot* slots;
    int shift;
    size_t mask;

    size_t SlotOf(uint32_t colour) const { return (colour * 2654435761u) >> shift; }
    const Slot* Find(uint32_t colour) const {
      const uint16_t entry = near[colour & kNearBits];
      if (entry == 0) return nullptr;
      if (entry != kCrowded) {
        const Slot* s = &slots[entry - 1];
        return s->colour == colour ? s : nullptr;
      }
      for (size_t s = SlotOf(colour);; s = (s + 1) & mask) {
        if (slots[s].colour == colour) return &slots[s];
        if (slots[s].colour == kEmptySlot) return nullptr;
      }
    }
  };
  // The same set when twelve neighbouring bits of the colour tell every source colour apart,
  // as they do for a ramp or two: one table on those bits, without probing or a second look-up.
  struct KeyedLookup {
    const Slot* slots;  // kKeyedSlots, each the one source colour with its key, or empty
    int shift;

    const Slot* Find(uint32_t colour) const {
      const Slot* s = &slots[(colour >> shift) & kNearBits];
      return s->colour == colour ? s : nullptr;
    }
  };
  static constexpr size_t kKeyedSlots = kNearBits + 1;
  Lookup Table() const { return {near_.data(), slots_.data(), slotShift_, slotMask_}; }
  KeyedLookup Keyed() const { return {keyed_.data(), keyShift_}; }
  // The pixel loops bound for an image with a hiding mask or without one.
  template <bool Masked>
  bool WritesAnyAs(const TBitmapImage& image, int64_t first, int64_t last,
                   const TBitmapImage* hidden) const;
  template <bool Masked>
  void ApplyAs(const TBitmapImage& from, TBitmapImage& to, int64_t first, int64_t last,
               const TBitmapImage* hidden) const;
  void BuildKeyed();
  void BuildIndexed(const TBitmapImage& image, std::span<const TColor> from,
                    std::span<const TColor> to);
  void BuildDirect(const TBitmapImage& image, std::span<const TColor> from,
                   std::span<const TColor> to);

  // What the map was made from: everything of the image that its building reads.
  int bitsPerPixel_;
  uint32_t compression_;
  std::array<uint32_t, 3> masks_;
  std::vector<TRGBQuad> colorTable_;
  std::vector<TColor> from_, to_;

  PixelLayout layout_;
  std::array<uint8_t, 256> next_{};  // indexed: the value a pixel value ends with
  std::array<bool, 256> writes_{};   // indexed: whether that value is written at all
  std::vector<Slot> slots_;
  std::vector<uint16_t> near_;
  std::vector<Slot> keyed_;  // empty when no twelve bits tell the source colours apart
  int keyShift_ = 0;
  int slotShift_ = 32;
  size_t slotMask_ = 0;
  bool anyMatch_ = false;
};

// Shade maps kept from one pass to the next, so that sprites of one palette swapped between
// the same colours share the map made for the first of them. A map is taken only when it was
// made for the same format, colour table and colours (TShadeMap::MadeFor).
class TShadeMaps {
 public:
  const TShadeMap& For(const TBitmapImage& image, std::span<const TColor> from,
                       std::span<const TColor> to);

 private:
  // Enough for every swap of a layout's colours from one source (variants) on one palette.
  static constexpr size_t kKept = 16;
  std::vector<std::unique_ptr<TShadeMap>> maps_;  // the oldest first
};

}  // namespace tinct
