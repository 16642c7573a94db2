#pragma once

#include <cstdint>

namespace tinct {

// Undoes a PNG row filter in place. `row` holds `length` data bytes (after the filter-type byte),
// `above` the previous row's, all zero for a pass's first row. The left distance in bytes is the
// routine's own (SelectUnfilter). Answers false for an unknown filter type.
using TUnfilterRow = bool (*)(int filter, uint8_t* row, const uint8_t* above, int length);

// The routine for a byte distance of 1 to 8, chosen once per image.
TUnfilterRow SelectUnfilter(int bpp);

// The plain, unspecialised reconstruction, kept to check the fast routines against.
bool UnfilterPlain(int filter, uint8_t* row, const uint8_t* above, int length, int bpp);

// The predictor with the ties in the standard's order: left, above, upper left.
constexpr uint8_t PaethPredictor(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = p > a ? p - a : a - p;
  const int pb = p > b ? p - b : b - p;
  const int pc = p > c ? p - c : c - p;
  if (pa <= pb && pa <= pc) return uint8_t(a);
  if (pb <= pc) return uint8_t(b);
  return uint8_t(c);
}

}  // namespace tinct
