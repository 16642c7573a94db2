/*
 * Filters the encoder's rows one at a time. The constructor binds a kernel built for the byte
 * distance and carves one block into two raw rows and four filtered rows, each one byte longer
 * than a row so that its filter-type byte leads. The caller packs into RowBuffer and then calls
 * Filter. Filter runs the allowed filters against the other raw row and answers either the only
 * allowed one or the one with the smallest signed-magnitude sum. It then swaps the raw rows, so
 * the packed row becomes the next row's row above. StartPass must come before each pass's first
 * row, because it zeroes that row above.
 */
#include "png/encode/png_filter_choice.h"

#include <bit>
#include <cstring>
#include <new>

#include "image/exceptions.h"

#include "png/png_paeth.h"
#include "png/png_types.h"

namespace tinct {

namespace {

// The forward filters: each byte less its predictor. No byte depends on an earlier result, so
// the loops vectorise.
template <int Bpp>
void FilterFixed(int type, const uint8_t* row, const uint8_t* above, int length, uint8_t* out) {
  // The first Bpp bytes, or all of a shorter row, have no left neighbour and take it as zero; with
  // length 2 and Bpp 3, head is 2 and the second loop never runs.
  const int head = length < Bpp ? length : Bpp;
  switch (type) {
    case 1:
      for (int i = 0; i < head; ++i) out[i] = row[i];
      for (int i = Bpp; i < length; ++i) out[i] = uint8_t(row[i] - row[i - Bpp]);
      break;
    case 2:
      for (int i = 0; i < length; ++i) out[i] = uint8_t(row[i] - above[i]);
      break;
    case 3:
      // With the left byte zero, Average predicts half the byte above.
      for (int i = 0; i < head; ++i) out[i] = uint8_t(row[i] - (above[i] >> 1));
      for (int i = Bpp; i < length; ++i)
        out[i] = uint8_t(row[i] - ((int(row[i - Bpp]) + int(above[i])) >> 1));
      break;
    case 4:
      // With a and c zero the predictor is the byte above.
      for (int i = 0; i < head; ++i) out[i] = uint8_t(row[i] - above[i]);
      for (int i = Bpp; i < length; ++i)
        out[i] = uint8_t(row[i] - PaethPredictor(row[i - Bpp], above[i], above[i - Bpp]));
      break;
    default:
      std::memcpy(out, row, size_t(length));
      break;
  }
}

// The standard's measure of a filtered row: its bytes taken as signed, summed as magnitudes.
uint64_t SignedMagnitudes(const uint8_t* bytes, int length) {
  // 65536 bytes of at most 128 each sum to 8,388,608; each block's sum is then added in 64 bits.
  constexpr int kBlock = 1 << 16;  // 128 per byte stays inside 32 bits for a block
  uint64_t total = 0;
  for (int start = 0; start < length; start += kBlock) {
    const int end = length - start < kBlock ? length : start + kBlock;
    uint32_t sum = 0;
    for (int i = start; i < end; ++i) {
      // Read as signed, 0xFF counts 1 and 0x80 counts 128.
      const int v = int8_t(bytes[i]);  // NOLINT(bugprone-signed-char-misuse): signed on purpose
      sum += uint32_t(v < 0 ? -v : v);
    }
    total += sum;
  }
  return total;
}

}  // namespace

PngRowFilter::PngRowFilter(uint8_t filterSet, int bpp, int maxRowBytes) {
  // Bits outside rfAdaptive are dropped, and an empty set falls back to bit 0, None.
  set_ = filterSet & rfAdaptive;
  if (set_ == 0) set_ = 1;
  switch (bpp) {
    case 1:
      kernel_ = &FilterFixed<1>;
      break;
    case 2:
      kernel_ = &FilterFixed<2>;
      break;
    case 3:
      kernel_ = &FilterFixed<3>;
      break;
    case 4:
      kernel_ = &FilterFixed<4>;
      break;
    case 6:
      kernel_ = &FilterFixed<6>;
      break;
    // Any other byte distance takes the 8-byte kernel.
    default:
      kernel_ = &FilterFixed<8>;
      break;
  }
  const size_t row = size_t(maxRowBytes) + 1;
  try {
    // make_unique value-initialises the block, so each raw row's byte 0 is 0, the type byte of
    // None, and both raw rows start as zeros.
    block_ = std::make_unique<uint8_t[]>(6 * row);
  } catch (const std::bad_alloc&) {
    throw EOutOfResources(msg::kOutOfResources);
  }
  raw_[0] = block_.get();
  raw_[1] = raw_[0] + row;
  filtered_[0] = nullptr;  // None hands out the raw row itself
  for (int type = 1; type < 5; ++type) {
    // The filtered rows follow raw_[1] one row apart, so filtered_[type] sits type rows past it.
    filtered_[type] = raw_[1] + size_t(type) * row;
    // The type byte is written once here; the kernels write only from byte 1.
    filtered_[type][0] = uint8_t(type);
  }
}

void PngRowFilter::StartPass(int rowBytes) {
  rowBytes_ = rowBytes;
  // Only the row that will be above the next packed row is zeroed, and only rowBytes of it; bytes
  // beyond, left by a longer pass, are never read.
  std::memset(raw_[1 - current_] + 1, 0, size_t(rowBytes));
}

std::span<const uint8_t> PngRowFilter::Filter() {
  uint8_t* raw = raw_[current_];
  const uint8_t* row = raw + 1;
  const uint8_t* above = raw_[1 - current_] + 1;
  // Swapping first makes RowBuffer hand out the other row next, while this raw row stays intact as
  // the next row's row above.
  current_ = 1 - current_;
  const auto filtered = [&](int type) {
    if (type == 0) return raw;
    kernel_(type, row, above, rowBytes_, filtered_[type] + 1);
    return filtered_[type];
  };
  // A single-bit set needs no measuring: set 0b00100 gives type 2, Up.
  if (std::has_single_bit(set_)) return {filtered(std::countr_zero(set_)), size_t(rowBytes_) + 1};
  const uint8_t* best = nullptr;
  uint64_t bestSum = 0;
  for (int type = 0; type < 5; ++type) {
    if (!(set_ & (1 << type))) continue;
    const uint8_t* candidate = filtered(type);
    // The measure skips the type byte at the front.
    const uint64_t sum = SignedMagnitudes(candidate + 1, rowBytes_);
    // Only a strictly smaller sum replaces the best, so on a tie the lower filter type wins.
    if (!best || sum < bestSum) {
      best = candidate;
      bestSum = sum;
    }
  }
  return {best, size_t(rowBytes_) + 1};
}

}  // namespace tinct
