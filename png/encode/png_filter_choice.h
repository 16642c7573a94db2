#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace tinct {

// Filters the rows of one image for writing, each against the row above it in its pass, with
// one filter type or the per-row choice among a set (TPNGRowFilter). It keeps the raw row
// above, so the caller packs each row into RowBuffer() and then calls Filter().
class PngRowFilter {
 public:
  // `filterSet`: bit n allows filter type n (an empty set means None); `bpp`: the byte distance
  // to the left neighbour (1 to 4); `maxRowBytes`: the longest row of any pass. Fails with
  // EOutOfResources when its rows cannot be had.
  PngRowFilter(uint8_t filterSet, int bpp, int maxRowBytes);

  // The next row is the first of a pass (of the image when not interlaced), filtered against
  // zeros; rows of this pass have `rowBytes` bytes.
  void StartPass(int rowBytes);

  // Where the next raw row is to be packed (rowBytes bytes).
  uint8_t* RowBuffer() { return raw_[current_] + 1; }

  // Filters the packed row and answers the filter-type byte followed by the filtered bytes,
  // valid until the next call. The raw row becomes the row above.
  std::span<const uint8_t> Filter();

 private:
  using Kernel = void (*)(int type, const uint8_t* row, const uint8_t* above, int length,
                          uint8_t* out);

  uint8_t set_;
  int rowBytes_ = 0;
  int current_ = 0;
  Kernel kernel_;
  std::unique_ptr<uint8_t[]> block_;
  uint8_t* raw_[2];       // byte 0 of each is a filter-type byte for None
  uint8_t* filtered_[5];  // one per filter type, byte 0 the type
};

}  // namespace tinct
