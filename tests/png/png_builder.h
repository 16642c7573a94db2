#pragma once
// Small PNG files written by the tests themselves: chunks with real CRCs, rows filtered with a
// chosen filter per row, Adam7 passes, and image data split into IDAT chunks of any size.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "png/png_paeth.h"

namespace tinct::test {

using Bytes = std::vector<uint8_t>;

inline void PutLong(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

inline Bytes Deflate(const Bytes& raw) {
  uLongf size = compressBound(uLong(raw.size()));
  Bytes out(size);
  compress2(out.data(), &size, raw.data(), uLong(raw.size()), 6);
  out.resize(size);
  return out;
}

// Packed PNG rows without filter bytes; `bits` is bits per pixel.
struct RawImage {
  int width = 0, height = 0, bits = 8;
  std::vector<Bytes> rows;

  static RawImage Random(int width, int height, int bits, uint32_t seed) {
    RawImage image{width, height, bits, {}};
    std::mt19937 gen(seed);
    for (int y = 0; y < height; ++y) {
      Bytes row(size_t((int64_t(width) * bits + 7) / 8));
      for (auto& b : row) b = uint8_t(gen());
      image.rows.push_back(row);
    }
    return image;
  }

  // The pixels x = first, first + step, ... of row y, packed again.
  Bytes Pick(int y, int first, int step) const {
    Bytes out;
    int n = 0;
    for (int x = first; x < width; x += step, ++n) {
      if (bits >= 8) {
        const uint8_t* p = rows[y].data() + size_t(x) * (bits / 8);
        out.insert(out.end(), p, p + bits / 8);
      } else {
        const int bit = x * bits;
        const int v = (rows[y][bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
        const int at = n * bits;
        if (at % 8 == 0) out.push_back(0);
        out.back() |= uint8_t(v << (8 - bits - at % 8));
      }
    }
    return out;
  }
};

// Applies filter `type` to a row against the row above (zeros for a pass's first row).
inline Bytes FilterRow(int type, const Bytes& row, const Bytes& above, int bpp) {
  Bytes out(row.size());
  for (size_t i = 0; i < row.size(); ++i) {
    const int a = i >= size_t(bpp) ? row[i - bpp] : 0;
    const int b = above.empty() ? 0 : above[i];
    const int c = i >= size_t(bpp) && !above.empty() ? above[i - bpp] : 0;
    int p = 0;
    switch (type) {
      case 1:
        p = a;
        break;
      case 2:
        p = b;
        break;
      case 3:
        p = (a + b) / 2;
        break;
      case 4:
        p = PaethPredictor(a, b, c);
        break;
      default:
        break;
    }
    out[i] = uint8_t(row[i] - p);
  }
  return out;
}

// The inflated image data: filter byte + filtered row, pass by pass for Adam7. Row filters
// cycle through 0..4 so that every filter is used.
inline Bytes FilteredData(const RawImage& image, bool adam7) {
  static const int kPass[7][4] = {{0, 8, 0, 8}, {0, 8, 4, 8}, {4, 8, 0, 4}, {0, 4, 2, 4},
                                  {2, 4, 0, 2}, {0, 2, 1, 2}, {1, 2, 0, 1}};
  const int bpp = std::max(1, (image.bits + 7) / 8);
  Bytes out;
  int filter = 0;
  for (int p = 0; p < (adam7 ? 7 : 1); ++p) {
    const int* g = adam7 ? kPass[p] : nullptr;
    const int firstRow = g ? g[0] : 0, rowStep = g ? g[1] : 1;
    const int firstCol = g ? g[2] : 0, colStep = g ? g[3] : 1;
    if (firstCol >= image.width) continue;
    Bytes above;
    for (int y = firstRow; y < image.height; y += rowStep) {
      const Bytes row = image.Pick(y, firstCol, colStep);
      out.push_back(uint8_t(filter));
      const Bytes filtered = FilterRow(filter, row, above, bpp);
      out.insert(out.end(), filtered.begin(), filtered.end());
      above = row;
      filter = (filter + 1) % 5;
    }
  }
  return out;
}

class PngBuilder {
 public:
  PngBuilder() : bytes_{137, 80, 78, 71, 13, 10, 26, 10} {}

  PngBuilder& Chunk(const std::string& type, const Bytes& data) {
    PutLong(bytes_, uint32_t(data.size()));
    const size_t start = bytes_.size();
    bytes_.insert(bytes_.end(), type.begin(), type.end());
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    PutLong(bytes_, uint32_t(crc32(0, bytes_.data() + start, uInt(bytes_.size() - start))));
    return *this;
  }
  PngBuilder& Header(int width, int height, int depth, int colorType, int interlace = 0,
                     int compression = 0, int filter = 0) {
    Bytes data;
    PutLong(data, uint32_t(width));
    PutLong(data, uint32_t(height));
    data.insert(data.end(), {uint8_t(depth), uint8_t(colorType), uint8_t(compression),
                             uint8_t(filter), uint8_t(interlace)});
    return Chunk("IHDR", data);
  }
  // Compressed data split into IDAT chunks of `piece` bytes (0: one chunk).
  PngBuilder& ImageData(const Bytes& compressed, size_t piece = 0) {
    if (piece == 0) piece = compressed.size() + 1;
    for (size_t at = 0; at < compressed.size(); at += piece) {
      const size_t n = std::min(piece, compressed.size() - at);
      Chunk("IDAT", Bytes(compressed.begin() + at, compressed.begin() + at + n));
    }
    return *this;
  }
  PngBuilder& End() { return Chunk("IEND", {}); }
  PngBuilder& Raw(const Bytes& more) {
    bytes_.insert(bytes_.end(), more.begin(), more.end());
    return *this;
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

// Samples per pixel of a PNG colour type (alpha included).
inline int SamplesOf(int colorType) {
  switch (colorType & 7) {
    case 2:
      return 3;
    case 4:
      return 2;
    case 6:
      return 4;
    default:
      return 1;
  }
}

}  // namespace tinct::test
