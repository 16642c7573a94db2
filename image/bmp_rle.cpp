#include "image/bmp_rle.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tinct {

namespace {

// Each writer puts palette index `index` at (x, row), row 0 at the top; the decoder has clipped
// both to the image.
class DeviceWriter {
 public:
  DeviceWriter(TBitmapImage& image, const std::vector<TRGBQuad>& table) : image_(image) {
    for (size_t i = 0; i < 256; ++i) lut_[i] = i < table.size() ? QuadToBgrx(table[i]) : 0;
    for (int y = 0; y < image.height; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(image.Row(y));
      std::fill(row, row + image.width, lut_[0]);
    }
  }
  void Put(int x, int row, uint8_t index) {
    std::memcpy(image_.Row(row) + 4 * size_t(x), &lut_[index], 4);
  }

 private:
  TBitmapImage& image_;
  uint32_t lut_[256];
};

class Index8Writer {
 public:
  explicit Index8Writer(TBitmapImage& image) : image_(image) {}
  void Put(int x, int row, uint8_t index) { image_.Row(row)[x] = index; }

 private:
  TBitmapImage& image_;
};

class Index4Writer {
 public:
  explicit Index4Writer(TBitmapImage& image) : image_(image) {}
  void Put(int x, int row, uint8_t index) {
    uint8_t& b = image_.Row(row)[x / 2];
    b = x % 2 == 0 ? uint8_t((b & 0x0F) | (index << 4)) : uint8_t((b & 0xF0) | (index & 0x0F));
  }

 private:
  TBitmapImage& image_;
};

// Where the next decoded pixel goes, clipping at the right edge.
template <class Writer>
class RleTarget {
 public:
  RleTarget(TBitmapImage& image, Writer& writer)
      : writer_(writer), width_(image.width), height_(image.height) {}

  bool Done() const { return y_ >= height_; }
  // Pixels a run can still place in the current line; the rest of a run is dropped unread.
  int Room() const { return x_ < width_ ? width_ - x_ : 0; }
  int RowsLeft() const { return Done() ? 0 : height_ - y_; }

  // Pixels past the right edge are dropped; x stops at the width so it cannot overflow.
  void Put(uint8_t index) {
    if (x_ >= width_ || y_ >= height_) return;
    // Bottom-up: decoded line y is image row height - 1 - y.
    writer_.Put(x_, height_ - 1 - y_, index);
    ++x_;
  }

  void EndOfLine() {
    x_ = 0;
    ++y_;
  }

  void Delta(int dx, int dy) {
    x_ = x_ + dx < width_ ? x_ + dx : width_;
    y_ += dy;
  }

 private:
  Writer& writer_;
  int width_;
  int height_;
  int x_ = 0;
  int y_ = 0;
};

template <class Writer>
int DecodeRuns(std::span<const uint8_t> data, int bits, TBitmapImage& image, Writer& writer) {
  RleTarget<Writer> out(image, writer);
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
      return 0;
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
  return out.RowsLeft();
}

}  // namespace

int DecodeRle(std::span<const uint8_t> data, int bits, const std::vector<TRGBQuad>& colorTable,
              TBitmapImage& image) {
  if (image.bitsPerPixel == 8) {
    Index8Writer writer(image);
    return DecodeRuns(data, bits, image, writer);
  }
  if (image.bitsPerPixel == 4) {
    Index4Writer writer(image);
    return DecodeRuns(data, bits, image, writer);
  }
  DeviceWriter writer(image, colorTable);
  return DecodeRuns(data, bits, image, writer);
}

}  // namespace tinct
