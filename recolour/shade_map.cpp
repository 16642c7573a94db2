#include "recolour/shade_map.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "image/pixel_rows.h"

namespace tinct {

namespace {

// Calls fn(row, x0, x1) for each row piece of the pixels [first, last) in pass order.
template <typename Image, typename Fn>
void ForEachRowPiece(Image& image, int64_t first, int64_t last, Fn fn) {
  const int64_t width = image.width;
  while (first < last) {
    const int y = int(first / width);
    const int x0 = int(first % width);
    const int x1 = int(std::min<int64_t>(width, x0 + (last - first)));
    fn(image.Row(y), x0, x1);
    first += x1 - x0;
  }
}

template <int Bits>
void RemapIndexed(TBitmapImage& image, int64_t first, int64_t last,
                  const std::array<uint8_t, 256>& next) {
  ForEachRowPiece(image, first, last, [&](uint8_t* row, int x0, int x1) {
    if constexpr (Bits == 8) {
      for (int x = x0; x < x1; ++x) row[x] = next[row[x]];
    } else {
      constexpr int kPerByte = 8 / Bits;
      constexpr unsigned kMask = (1u << Bits) - 1;
      for (int x = x0; x < x1; ++x) {
        uint8_t& b = row[x / kPerByte];
        const int shift = 8 - Bits * (x % kPerByte + 1);
        const unsigned v = next[(b >> shift) & kMask];
        b = uint8_t((b & ~(kMask << shift)) | (v << shift));
      }
    }
  });
}

template <int Bits>
bool AnyWritten(const TBitmapImage& image, int64_t first, int64_t last,
                const std::array<bool, 256>& writes) {
  bool any = false;
  ForEachRowPiece(image, first, last, [&](const uint8_t* row, int x0, int x1) {
    constexpr int kPerByte = 8 / Bits;
    constexpr unsigned kMask = (1u << Bits) - 1;
    for (int x = x0; x < x1 && !any; ++x) {
      const int shift = 8 - Bits * (x % kPerByte + 1);
      any = writes[(row[x / kPerByte] >> shift) & kMask];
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
  scratch.CopyFormat(image);
  scratch.stride = 4;
  scratch.pixels.assign(4, 0);
  WritePixel(scratch, 0, 0, bgrx);
  return ReadPixel(scratch, 0, 0);
}

}  // namespace

TShadeMap::TShadeMap(const TBitmapImage& image, std::span<const TColor> from,
                     std::span<const TColor> to)
    : layout_(image.Layout()) {
  if (image.Indexed())
    BuildIndexed(image, from, to);
  else
    BuildDirect(image, from, to);
}

void TShadeMap::BuildIndexed(const TBitmapImage& image, std::span<const TColor> from,
                             std::span<const TColor> to) {
  const unsigned values = 1u << image.bitsPerPixel;
  const unsigned mask = values - 1;
  auto colourOf = [&](unsigned v) -> uint32_t {
    return v < image.colorTable.size() ? QuadToBgrx(image.colorTable[v]) : 0;
  };
  std::vector<uint32_t> written(to.size());
  for (size_t i = 0; i < to.size(); ++i)
    written[i] = EncodePixelValue(image, ColorToBgrx(to[i])) & mask;
  for (unsigned v = 0; v < values; ++v) {
    unsigned cur = v;
    bool writes = false;
    for (size_t i = 0; i < from.size(); ++i) {
      if (colourOf(cur) != ColorToBgrx(from[i]) || to.empty()) continue;
      cur = written[i];
      writes = true;
    }
    next_[v] = uint8_t(cur);
    writes_[v] = writes;
    anyMatch_ = anyMatch_ || writes;
  }
}

void TShadeMap::BuildDirect(const TBitmapImage& image, std::span<const TColor> from,
                            std::span<const TColor> to) {
  if (to.empty() || from.empty()) return;  // matches write nothing
  int bits = 2;
  while ((size_t(1) << bits) < 4 * from.size()) ++bits;
  slots_.assign(size_t(1) << bits, Slot{});
  slotShift_ = 32 - bits;
  slotMask_ = slots_.size() - 1;
  std::vector<uint32_t> raw(to.size()), back(to.size());
  for (size_t i = 0; i < to.size(); ++i) {
    const uint32_t t = ColorToBgrx(to[i]);
    raw[i] = EncodePixelValue(image, t);
    back[i] = ReadBack(image, t);
  }
  for (size_t start = 0; start < from.size(); ++start) {
    const uint32_t colour = ColorToBgrx(from[start]);
    near_[(colour >> 6) & 63] |= uint64_t(1) << (colour & 63);
    if (Find(colour)) continue;
    uint32_t cur = colour;
    std::optional<uint32_t> ends;
    for (size_t i = 0; i < from.size(); ++i) {
      if (cur != ColorToBgrx(from[i])) continue;
      ends = raw[i];
      cur = back[i];
    }
    // Every start colour is a source shade, so it always matches at least once.
    size_t s = SlotOf(colour);
    while (slots_[s].colour != kEmptySlot) s = (s + 1) & slotMask_;
    slots_[s] = {colour, *ends};
    anyMatch_ = true;
  }
}

bool TShadeMap::WritesAny(const TBitmapImage& image, int64_t first, int64_t last) const {
  if (!anyMatch_) return false;
  switch (layout_) {
    case PixelLayout::Indexed1:
      return AnyWritten<1>(image, first, last, writes_);
    case PixelLayout::Indexed2:
      return AnyWritten<2>(image, first, last, writes_);
    case PixelLayout::Indexed4:
      return AnyWritten<4>(image, first, last, writes_);
    case PixelLayout::Indexed8:
      return AnyWritten<8>(image, first, last, writes_);
    default:
      break;
  }
  const RowDecoder decode = SelectRowDecoder(image);
  std::vector<uint32_t> colours(size_t(image.width));
  bool any = false;
  ForEachRowPiece(image, first, last, [&](const uint8_t* row, int x0, int x1) {
    if (any) return;
    decode(image, row, x0, x1 - x0, colours.data());
    for (int i = 0; i < x1 - x0 && !any; ++i) any = Find(colours[size_t(i)]) != nullptr;
  });
  return any;
}

void TShadeMap::Apply(TBitmapImage& image, int64_t first, int64_t last) const {
  if (!anyMatch_) return;
  switch (layout_) {
    case PixelLayout::Indexed1:
      return RemapIndexed<1>(image, first, last, next_);
    case PixelLayout::Indexed2:
      return RemapIndexed<2>(image, first, last, next_);
    case PixelLayout::Indexed4:
      return RemapIndexed<4>(image, first, last, next_);
    case PixelLayout::Indexed8:
      return RemapIndexed<8>(image, first, last, next_);
    case PixelLayout::Rgb24:
      return ForEachRowPiece(image, first, last, [&](uint8_t* row, int x0, int x1) {
        for (uint8_t* p = row + 3 * size_t(x0); p < row + 3 * size_t(x1); p += 3) {
          const uint32_t c = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
          if (const Slot* s = Find(c)) {
            p[0] = uint8_t(s->raw);
            p[1] = uint8_t(s->raw >> 8);
            p[2] = uint8_t(s->raw >> 16);
          }
        }
      });
    case PixelLayout::Bgrx32:
      return ForEachRowPiece(image, first, last, [&](uint8_t* row, int x0, int x1) {
        for (uint8_t* p = row + 4 * size_t(x0); p < row + 4 * size_t(x1); p += 4) {
          uint32_t v;
          std::memcpy(&v, p, 4);
          if (const Slot* s = Find(v & 0x00FFFFFF)) std::memcpy(p, &s->raw, 4);
        }
      });
    case PixelLayout::Masked16:
    case PixelLayout::Masked32:
      break;
  }
  // Masked layouts: decode through the image's own decoder, store the raw value little-endian.
  const RowDecoder decode = SelectRowDecoder(image);
  const size_t bytes = size_t(image.bitsPerPixel / 8);
  std::vector<uint32_t> colours(size_t(image.width));
  ForEachRowPiece(image, first, last, [&](uint8_t* row, int x0, int x1) {
    decode(image, row, x0, x1 - x0, colours.data());
    for (int i = 0; i < x1 - x0; ++i) {
      const Slot* s = Find(colours[size_t(i)]);
      if (!s) continue;
      uint8_t* p = row + size_t(x0 + i) * bytes;
      for (size_t b = 0; b < bytes; ++b) p[b] = uint8_t(s->raw >> (8 * b));
    }
  });
}

}  // namespace tinct
