#pragma once

namespace tinct {

// The rows and columns of an image that one pass holds: all of them, or one of the standard's
// seven Adam7 passes.
struct PassGeometry {
  int firstRow, rowStep, firstColumn, columnStep;
};

inline constexpr PassGeometry kWholeImage{0, 1, 0, 1};
inline constexpr PassGeometry kAdam7[7] = {{0, 8, 0, 8}, {0, 8, 4, 8}, {4, 8, 0, 4}, {0, 4, 2, 4},
                                           {2, 4, 0, 2}, {0, 2, 1, 2}, {1, 2, 0, 1}};

// Pixels (or rows) of a pass along a length: those at first, first + step, ... below length.
constexpr int PassCount(int length, int first, int step) {
  return length > first ? (length - first + step - 1) / step : 0;
}

// Rows across all passes, counted from the height alone (a pass's rows count even where the
// image is too narrow for its columns).
constexpr int PassRowTotal(int interlace, int height) {
  if (interlace == 0) return height;
  int total = 0;
  for (const PassGeometry& pass : kAdam7) total += PassCount(height, pass.firstRow, pass.rowStep);
  return total;
}

}  // namespace tinct
