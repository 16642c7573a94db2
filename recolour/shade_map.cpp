/*
 * Precomputes, for one image format and a ramp of source shades with their targets, what comparing
 * and writing each pixel shade by shade would do to it, then applies that result to runs of
 * pixels. For indexed images the builder fills two 256-entry tables: the value each pixel value
 * ends with, and whether it is written. For direct-colour images it builds a hashed set of source
 * colours holding the raw value each ends as, fronted by a 12-bit table, and where it can, a
 * single keyed table. WritesAny and Apply choose a loop by layout and by whether a hiding mask is
 * given, and walk the pixels by row pieces. TShadeMaps keeps up to kKept maps and reuses one whose
 * MadeFor matches.
 */
#include "recolour/shade_map.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "image/pixel_rows.h"

namespace tinct {

namespace {

// Calls fn(y, x0, x1) for each row piece of the pixels [first, last), in the order the rows lie
// in memory (a bottom-up image's last row first): the pixels of one run do not depend on each
// other, and the memory is read forwards.
template <typename Fn>
void ForEachRowPiece(const TBitmapImage& image, int64_t first, int64_t last, Fn fn) {
  if (first >= last) return;
  const int64_t width = image.width;
  // Example: width 10, first 7 and last 23 give rows 0 to 2, with the pieces [7, 10), [0, 10) and
  // [0, 3).
  const int top = int(first / width), bottom = int((last - 1) / width);
  auto piece = [&](int y) {
    const int x0 = y == top ? int(first % width) : 0;
    const int x1 = y == bottom ? int((last - 1) % width) + 1 : int(width);
    fn(y, x0, x1);
  };
  if (image.topDown) {
    for (int y = top; y <= bottom; ++y) piece(y);
  } else {
    for (int y = bottom; y >= top; --y) piece(y);
  }
}

// Whether pixel x of a row of the hiding mask is wholly transparent. Without a mask (Masked
// false) it is no test at all, and the loops are those of an image without alpha.
template <bool Masked>
bool HiddenAt(const uint8_t* hide, int x) {
  if constexpr (Masked) {
    return hide[x] == 255;
  } else {
    return false;
  }
}

// Gives row y of the mask when there is one, nullptr otherwise; the null row is never read, since
// HiddenAt<false> ignores it.
template <bool Masked>
const uint8_t* HidingRow(const TBitmapImage* hidden, int y) {
  if constexpr (Masked) {
    return hidden->Row(y);
  } else {
    return nullptr;
  }
}

// Indexed pixels go through the next table. Pixels under 8 bits are packed with the leftmost pixel
// in the byte's high bits. A hidden pixel is written back with its own value.
template <int Bits, bool Masked>
void RemapIndexed(const TBitmapImage& from, TBitmapImage& to, int64_t first, int64_t last,
                  const std::array<uint8_t, 256>& next, const TBitmapImage* hidden) {
  ForEachRowPiece(from, first, last, [&](int y, int x0, int x1) {
    const uint8_t* in = from.Row(y);
    uint8_t* out = to.Row(y);
    const uint8_t* hide = HidingRow<Masked>(hidden, y);
    if constexpr (Bits == 8) {
      for (int x = x0; x < x1; ++x) out[x] = HiddenAt<Masked>(hide, x) ? in[x] : next[in[x]];
    } else {
      constexpr int kPerByte = 8 / Bits;
      constexpr unsigned kMask = (1u << Bits) - 1;
      for (int x = x0; x < x1; ++x) {
        // Example with Bits 2: x 5 lies in byte 1 at position 1, so shift is 8 - 2 * 2 = 4, the
        // byte's second-highest pair.
        const int shift = 8 - Bits * (x % kPerByte + 1);
        const unsigned own = (in[x / kPerByte] >> shift) & kMask;
        const unsigned v = HiddenAt<Masked>(hide, x) ? own : next[own];
        uint8_t& b = out[x / kPerByte];
        // Clearing this pixel's bits and or-ing in v leaves the other pixels of the byte as `to`
        // already holds them.
        b = uint8_t((b & ~(kMask << shift)) | (v << shift));
      }
    }
  });
}

// The indexed scan for any write: a pixel counts when writes marks its value and it is not hidden.
// For Bits 8, kPerByte is 1 and shift is 0, so the byte itself is the value.
template <int Bits, bool Masked>
bool AnyWritten(const TBitmapImage& image, int64_t first, int64_t last,
                const std::array<bool, 256>& writes, const TBitmapImage* hidden) {
  bool any = false;
  ForEachRowPiece(image, first, last, [&](int y, int x0, int x1) {
    constexpr int kPerByte = 8 / Bits;
    constexpr unsigned kMask = (1u << Bits) - 1;
    const uint8_t* row = image.Row(y);
    const uint8_t* hide = HidingRow<Masked>(hidden, y);
    // Once a write is found, this loop and the loop of every later piece end at once, though the
    // later pieces are still visited.
    for (int x = x0; x < x1 && !any; ++x) {
      const int shift = 8 - Bits * (x % kPerByte + 1);
      any = writes[(row[x / kPerByte] >> shift) & kMask] && !HiddenAt<Masked>(hide, x);
    }
  });
  return any;
}

// The colour a direct-colour image gives back after `bgrx` was written into it: 15- and 16-bit
// images lose the low bits, so the read-back is what the later comparisons see.
uint32_t ReadBack(const TBitmapImage& image, uint32_t bgrx) {
  TBitmapImage scratch;
  scratch.width = 1;
  scratch.height = 1;
  // The scratch pixel takes the image's format, so WritePixel encodes and ReadPixel decodes
  // exactly as they would for the image; a stride of 4 holds one pixel of up to 32 bits.
  scratch.CopyFormat(image);
  scratch.stride = 4;
  scratch.pixels.assign(4, 0);
  WritePixel(scratch, 0, 0, bgrx);
  return ReadPixel(scratch, 0, 0);
}

// Direct-colour pixels of three or four bytes through a set of source colours: a found colour
// takes its slot's raw value, the fourth byte of a 32-bit pixel stays (often an alpha).
template <bool Masked, typename Set>
void RemapBgr24(const TBitmapImage& from, TBitmapImage& to, int64_t first, int64_t last,
                const Set& set, const TBitmapImage* hidden) {
  ForEachRowPiece(from, first, last, [&](int y, int x0, int x1) {
    const uint8_t* in = from.Row(y) + 3 * size_t(x0);
    uint8_t* out = to.Row(y) + 3 * size_t(x0);
    const uint8_t* hide = HidingRow<Masked>(hidden, y);
    // Four bytes at a time, the fourth the next pixel's first as it stands in `from`; the
    // last pixel of the piece, whose fourth byte may lie past the store, by its three.
    int x = x0;
    for (; x < x1 - 1; ++x, in += 3, out += 3) {
      uint32_t v;
      std::memcpy(&v, in, 4);
      if (const auto* s = HiddenAt<Masked>(hide, x) ? nullptr : set.Find(v & 0x00FFFFFF))
        v = (v & 0xFF000000) | s->raw;
      std::memcpy(out, &v, 4);
    }
    // The blue, green and red bytes are put together as 0x00RRGGBB, the form Find compares.
    uint32_t c = (uint32_t(in[2]) << 16) | (uint32_t(in[1]) << 8) | in[0];
    if (const auto* s = HiddenAt<Masked>(hide, x) ? nullptr : set.Find(c)) c = s->raw;
    out[0] = uint8_t(c);
    out[1] = uint8_t(c >> 8);
    out[2] = uint8_t(c >> 16);
  });
}

template <bool Masked, typename Set>
void RemapBgrx32(const TBitmapImage& from, TBitmapImage& to, int64_t first, int64_t last,
                 const Set& set, const TBitmapImage* hidden) {
  ForEachRowPiece(from, first, last, [&](int y, int x0, int x1) {
    const uint8_t* in = from.Row(y) + 4 * size_t(x0);
    uint8_t* out = to.Row(y) + 4 * size_t(x0);
    const uint8_t* hide = HidingRow<Masked>(hidden, y);
    for (int x = x0; x < x1; ++x, in += 4, out += 4) {
      uint32_t v;
      std::memcpy(&v, in, 4);
      // The fourth byte is the file's, often an alpha.
      if (const auto* s = HiddenAt<Masked>(hide, x) ? nullptr : set.Find(v & 0x00FFFFFF))
        v = (v & 0xFF000000) | s->raw;
      std::memcpy(out, &v, 4);
    }
  });
}

}  // namespace

// The format fields and colours are kept for MadeFor; the layout's own builder then fills the
// tables.
TShadeMap::TShadeMap(const TBitmapImage& image, std::span<const TColor> from,
                     std::span<const TColor> to)
    : bitsPerPixel_(image.bitsPerPixel),
      compression_(image.compression),
      masks_(image.masks),
      colorTable_(image.colorTable),
      from_(from.begin(), from.end()),
      to_(to.begin(), to.end()),
      layout_(image.Layout()) {
  if (image.Indexed()) {
    BuildIndexed(image, from, to);
  } else {
    BuildDirect(image, from, to);
  }
}

void TShadeMap::BuildIndexed(const TBitmapImage& image, std::span<const TColor> from,
                             std::span<const TColor> to) {
  // One entry per pixel value: 2 for 1 bit, 16 for 4 bits, 256 for 8 bits. Only these entries of
  // next_ and writes_ are set.
  const unsigned values = 1u << image.bitsPerPixel;
  const unsigned mask = values - 1;
  auto colourOf = [&](unsigned v) -> uint32_t {
    // A value past the end of the colour table reads as colour 0.
    return v < image.colorTable.size() ? QuadToBgrx(image.colorTable[v]) : 0;
  };
  std::vector<uint32_t> written(to.size());
  for (size_t i = 0; i < to.size(); ++i)
    written[i] = EncodePixelValue(image, ColorToBgrx(to[i])) & mask;
  for (unsigned v = 0; v < values; ++v) {
    unsigned cur = v;
    bool writes = false;
    for (size_t i = 0; i < from.size(); ++i) {
      // Shades are compared in ramp order against the value's current colour, so writes chain.
      // With from {A, B} and to {B, C}, a pixel of colour A takes B's value at shade 0, then C's
      // at shade 1. A match counts as a write even when the new value equals the old one.
      if (colourOf(cur) != ColorToBgrx(from[i]) || to.empty()) continue;
      cur = written[i];
      writes = true;
    }
    // The last value written, or v itself when no shade matched.
    next_[v] = uint8_t(cur);
    writes_[v] = writes;
    anyMatch_ = anyMatch_ || writes;
  }
}

void TShadeMap::BuildDirect(const TBitmapImage& image, std::span<const TColor> from,
                            std::span<const TColor> to) {
  // One entry per value of a colour's low 12 bits, each 0 to start. Empty inputs leave it so with
  // no slots, and Find then always fails.
  near_.assign(kNearBits + 1, 0);
  if (to.empty() || from.empty()) return;  // matches write nothing
  // Sized by the distinct colours (a palette holds at most 256), however often a ramp repeats
  // them, which keeps every slot number within what `near_` holds.
  std::vector<uint32_t> distinct;
  for (TColor c : from) distinct.push_back(ColorToBgrx(c));
  std::sort(distinct.begin(), distinct.end());
  // Sorting and then dropping duplicates leaves each source colour counted once.
  const size_t colours = size_t(std::unique(distinct.begin(), distinct.end()) - distinct.begin());
  // The smallest power of two giving 4 slots per colour, and at least 4 slots. Example: 3 colours
  // need 12, so 16 slots; 256 colours give 1024, and those slot numbers plus one stay below
  // kCrowded.
  int bits = 2;
  while ((size_t(1) << bits) < 4 * colours) ++bits;
  slots_.assign(size_t(1) << bits, Slot{});
  // SlotOf keeps the top `bits` bits of the multiplied colour, so each slot number is below the
  // table size.
  slotShift_ = 32 - bits;
  slotMask_ = slots_.size() - 1;
  std::vector<uint32_t> raw(to.size()), back(to.size());
  for (size_t i = 0; i < to.size(); ++i) {
    const uint32_t t = ColorToBgrx(to[i]);
    raw[i] = EncodePixelValue(image, t);
    // raw is what shade i stores. back is the colour that pixel then reads as, which the later
    // shades compare against.
    back[i] = ReadBack(image, t);
  }
  for (size_t start = 0; start < from.size(); ++start) {
    const uint32_t colour = ColorToBgrx(from[start]);
    // A colour already placed by an earlier repeat in the ramp ends the same way, so it is
    // skipped.
    if (Table().Find(colour)) continue;
    uint32_t cur = colour;
    std::optional<uint32_t> ends;
    // Runs the whole ramp from this colour as the pixel comparisons would, ending with the raw
    // value of the last shade that matched.
    for (size_t i = 0; i < from.size(); ++i) {
      if (cur != ColorToBgrx(from[i])) continue;
      ends = raw[i];
      cur = back[i];
    }
    // Every start colour is a source shade, so it always matches at least once.
    size_t s = Table().SlotOf(colour);
    while (slots_[s].colour != kEmptySlot) s = (s + 1) & slotMask_;
    slots_[s] = {colour, *ends};
    uint16_t& near = near_[colour & kNearBits];
    // A second source colour with the same low 12 bits marks the entry crowded, which sends Find
    // to probing.
    near = near == 0 ? uint16_t(s + 1) : kCrowded;
    anyMatch_ = true;
  }
  BuildKeyed();
}

// Tries 12-bit windows at shifts 0 to 12. The first window in which no two source colours share an
// entry becomes the keyed table; otherwise keyed_ stays empty and Apply uses the probing set.
void TShadeMap::BuildKeyed() {
  for (int shift = 0; shift + 12 <= 24; ++shift) {
    std::vector<Slot> keyed(kKeyedSlots);
    bool apart = true;
    for (const Slot& slot : slots_) {
      if (slot.colour == kEmptySlot) continue;
      // Example: at shift 4, the key is bits 4 to 15 of 0x00RRGGBB.
      Slot& place = keyed[(slot.colour >> shift) & kNearBits];
      apart = apart && place.colour == kEmptySlot;
      place = slot;
    }
    if (apart) {
      keyed_ = std::move(keyed);
      keyShift_ = shift;
      return;
    }
  }
}

bool TShadeMap::WritesAny(const TBitmapImage& image, int64_t first, int64_t last,
                          const TBitmapImage* hidden) const {
  // No shade matched anything during building, so no pixel can be written.
  if (!anyMatch_) return false;
  return hidden ? WritesAnyAs<true>(image, first, last, hidden)
                : WritesAnyAs<false>(image, first, last, nullptr);
}

template <bool Masked>
bool TShadeMap::WritesAnyAs(const TBitmapImage& image, int64_t first, int64_t last,
                            const TBitmapImage* hidden) const {
  switch (layout_) {
    case PixelLayout::Indexed1:
      return AnyWritten<1, Masked>(image, first, last, writes_, hidden);
    case PixelLayout::Indexed2:
      return AnyWritten<2, Masked>(image, first, last, writes_, hidden);
    case PixelLayout::Indexed4:
      return AnyWritten<4, Masked>(image, first, last, writes_, hidden);
    case PixelLayout::Indexed8:
      return AnyWritten<8, Masked>(image, first, last, writes_, hidden);
    default:
      break;
  }
  // Direct layouts: rows are decoded to colours with the image's own decoder, then looked up in
  // the probing set.
  const RowDecoder decode = SelectRowDecoder(image);
  const Lookup table = Table();
  std::vector<uint32_t> colours(size_t(image.width));
  bool any = false;
  ForEachRowPiece(image, first, last, [&](int y, int x0, int x1) {
    // After a hit, later pieces are skipped without decoding.
    if (any) return;
    decode(image, image.Row(y), x0, x1 - x0, colours.data());
    const uint8_t* hide = HidingRow<Masked>(hidden, y);
    for (int i = 0; i < x1 - x0 && !any; ++i)
      any = table.Find(colours[size_t(i)]) != nullptr && !HiddenAt<Masked>(hide, x0 + i);
  });
  return any;
}

void TShadeMap::Apply(const TBitmapImage& from, TBitmapImage& to, int64_t first, int64_t last,
                      const TBitmapImage* hidden) const {
  // In place, with no match, nothing changes. A separate `to` still needs its pixels filled, so
  // the loops run.
  if (!anyMatch_ && &from == &to) return;
  if (hidden) {
    ApplyAs<true>(from, to, first, last, hidden);
  } else {
    ApplyAs<false>(from, to, first, last, nullptr);
  }
}

template <bool Masked>
void TShadeMap::ApplyAs(const TBitmapImage& from, TBitmapImage& to, int64_t first, int64_t last,
                        const TBitmapImage* hidden) const {
  const Lookup table = Table();
  switch (layout_) {
    case PixelLayout::Indexed1:
      return RemapIndexed<1, Masked>(from, to, first, last, next_, hidden);
    case PixelLayout::Indexed2:
      return RemapIndexed<2, Masked>(from, to, first, last, next_, hidden);
    case PixelLayout::Indexed4:
      return RemapIndexed<4, Masked>(from, to, first, last, next_, hidden);
    case PixelLayout::Indexed8:
      return RemapIndexed<8, Masked>(from, to, first, last, next_, hidden);
    case PixelLayout::Rgb24:
      // Uses the keyed table for one look-up per pixel when BuildKeyed found one; otherwise uses
      // the probing set.
      return keyed_.empty() ? RemapBgr24<Masked>(from, to, first, last, table, hidden)
                            : RemapBgr24<Masked>(from, to, first, last, Keyed(), hidden);
    case PixelLayout::Bgrx32:
      return keyed_.empty() ? RemapBgrx32<Masked>(from, to, first, last, table, hidden)
                            : RemapBgrx32<Masked>(from, to, first, last, Keyed(), hidden);
    case PixelLayout::Masked16:
    case PixelLayout::Masked32:
      break;
  }
  // Masked layouts: decode through the image's own decoder, store the raw value little-endian
  // beside the bits outside the masks.
  const RowDecoder decode = SelectRowDecoder(from);
  const size_t bytes = size_t(from.bitsPerPixel / 8);
  // The pixel's bits outside the colour masks are kept as read, while the slot's raw value
  // replaces the rest.
  const uint32_t spare = SpareBits(from);
  std::vector<uint32_t> colours(size_t(from.width));
  ForEachRowPiece(from, first, last, [&](int y, int x0, int x1) {
    const uint8_t* in = from.Row(y) + size_t(x0) * bytes;
    uint8_t* out = to.Row(y) + size_t(x0) * bytes;
    const uint8_t* hide = HidingRow<Masked>(hidden, y);
    decode(from, from.Row(y), x0, x1 - x0, colours.data());
    for (int i = 0; i < x1 - x0; ++i, in += bytes, out += bytes) {
      uint32_t v = 0;
      // Assembled little-endian from 2 or 4 bytes, by bitsPerPixel / 8.
      for (size_t b = 0; b < bytes; ++b) v |= uint32_t(in[b]) << (8 * b);
      const Slot* s = HiddenAt<Masked>(hide, x0 + i) ? nullptr : table.Find(colours[size_t(i)]);
      if (s) v = (v & spare) | s->raw;
      for (size_t b = 0; b < bytes; ++b) out[b] = uint8_t(v >> (8 * b));
    }
  });
}

// Colours must match in count and order, since the chained comparisons depend on order. The format
// fields are the ones the builders read.
bool TShadeMap::MadeFor(const TBitmapImage& image, std::span<const TColor> from,
                        std::span<const TColor> to) const {
  return std::equal(from.begin(), from.end(), from_.begin(), from_.end()) &&
         std::equal(to.begin(), to.end(), to_.begin(), to_.end()) &&
         image.bitsPerPixel == bitsPerPixel_ && image.compression == compression_ &&
         image.masks == masks_ && image.colorTable == colorTable_;
}

const TShadeMap& TShadeMaps::For(const TBitmapImage& image, std::span<const TColor> from,
                                 std::span<const TColor> to) {
  // Searches linearly, oldest first. On a miss with kKept maps held, the oldest is destroyed
  // before the new map is appended. Each map sits behind a unique_ptr, so shifting the vector does
  // not move the maps kept.
  for (const std::unique_ptr<TShadeMap>& map : maps_)
    if (map->MadeFor(image, from, to)) return *map;
  if (maps_.size() == kKept) maps_.erase(maps_.begin());
  maps_.push_back(std::make_unique<TShadeMap>(image, from, to));
  return *maps_.back();
}

}  // namespace tinct
