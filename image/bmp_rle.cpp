#include "image/bmp_rle.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tinct {

namespace {

// Writes palette indices into the device rows, clipping at the right edge.
class RleTarget {
 public:
  RleTarget(TBitmapImage& image, const std::vector<TRGBQuad>& table) : image_(image) {
    for (size_t i = 0; i < 256; ++i) lut_[i] = i < table.size() ? QuadToBgrx(table[i]) : 0;
  }

  bool Done() const { return y_ >= image_.height; }
  // Pixels a run can still place in the current line; the rest of a run is dropped unread.
  int Room() const { return x_ < image_.width ? image_.width - x_ : 0; }

  // Pixels past the right edge are dropped; x stops at the width so it cannot overflow.
  void Put(uint8_t index) {
    if (x_ >= image_.width || y_ >= image_.height) return;
    // Bottom-up: decoded line y is image row height - 1 - y.
    uint8_t* row = image_.Row(image_.height - 1 - y_);
    std::memcpy(row + 4 * size_t(x_), &lut_[index], 4);
    ++x_;
  }

  void EndOfLine() {
    x_ = 0;
    ++y_;
  }

  void Delta(int dx, int dy) {
    x_ = x_ + dx < image_.width ? x_ + dx : image_.width;
    y_ += dy;
  }

 private:
  TBitmapImage& image_;
  uint32_t lut_[256];
  int x_ = 0;
  int y_ = 0;
};

}  // namespace

void DecodeRle(std::span<const uint8_t> data, int bits, const std::vector<TRGBQuad>& colorTable,
               TBitmapImage& image) {
  RleTarget out(image, colorTable);
  const uint32_t background = colorTable.empty() ? 0 : QuadToBgrx(colorTable[0]);
  for (int y = 0; y < image.height; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(image.Row(y));
    for (int x = 0; x < image.width; ++x) row[x] = background;
  }

  size_t pos = 0;
  const size_t n = data.size();
  while (pos + 1 < n && !out.Done()) {
    const uint8_t count = data[pos];
    const uint8_t value = data[pos + 1];
    pos += 2;
    if (count > 0) {
      const int placed = std::min<int>(count, out.Room());
      for (int i = 0; i < placed; ++i)
        out.Put(bits == 8 ? value : uint8_t(i % 2 == 0 ? value >> 4 : value & 0x0F));
      continue;
    }
    if (value == 0) {
      out.EndOfLine();
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      if (pos + 1 >= n) break;
      out.Delta(data[pos], data[pos + 1]);
      pos += 2;
    } else {
      // An absolute run of `value` pixels, padded to a 16-bit boundary.
      const size_t bytes = bits == 8 ? value : (size_t(value) + 1) / 2;
      if (pos + bytes > n) break;
      const int placed = std::min<int>(value, out.Room());
      for (int i = 0; i < placed; ++i) {
        const uint8_t b = data[pos + (bits == 8 ? size_t(i) : size_t(i) / 2)];
        out.Put(bits == 8 ? b : uint8_t(i % 2 == 0 ? b >> 4 : b & 0x0F));
      }
      pos += bytes + (bytes & 1);
    }
  }
}

}  // namespace tinct
