// The 2048 x 2048 PNG files the PNG benchmarks read and write: a smooth picture with some
// noise in each colour type, and an interlaced one; and a 64 x 64 palette sprite for the reader.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace tinct::bench {

using Bytes = std::vector<uint8_t>;

constexpr int kSide = 2048;

// Keeps the compressed image data and each row's inflated length beside the whole file, so code
// that reads the samples can look at the image data apart from the file's chunks.
struct Sample {
  int side = kSide;
  Bytes file;
  Bytes idat;                  // the zlib stream of the image data
  size_t rawSize = 0;          // inflated bytes
  std::vector<uInt> rowBytes;  // each row's inflated bytes, its filter byte included
};

// Writes big-endian, as PNG lengths and sizes are: 2048 becomes 00 00 08 00.
inline void PutLong(Bytes& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

// The CRC covers the type and data but not the length, so `start` is taken after the length is
// written.
inline void Chunk(Bytes& out, const char* type, const Bytes& data) {
  PutLong(out, uint32_t(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutLong(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// A smooth picture with some noise, rows filtered with Sub / Up / Paeth in turn, as encoders do.
inline Sample MakeSample(int colorType, bool adam7, int side = kSide) {
  // Bit depth is always 8, so grey (0) and palette (3) take one byte a pixel, RGB three and RGBA
  // four.
  const int channels = colorType == 2 ? 3 : colorType == 6 ? 4 : 1;
  // A fixed seed makes every run build the same bytes.
  std::mt19937 gen(1);
  std::vector<Bytes> rows(side, Bytes(size_t(side) * channels));
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      for (int c = 0; c < channels; ++c)
        rows[y][size_t(x) * channels + c] =
            uint8_t((x * (c + 1) + y * (3 - c % 3)) / 16 + (gen() & 7));
  // Each Adam7 pass as {first row, row step, first column, column step}; the first pass takes rows
  // 0, 8, 16... and columns 0, 8, 16...
  static const int kPass[7][4] = {{0, 8, 0, 8}, {0, 8, 4, 8}, {4, 8, 0, 4}, {0, 4, 2, 4},
                                  {2, 4, 0, 2}, {0, 2, 1, 2}, {1, 2, 0, 1}};
  Bytes raw;
  std::vector<uInt> rowBytes;
  // Cycles Sub (1), Up (2), Paeth (4) row by row, and carries on across passes rather than
  // starting again.
  int filter = 1;
  for (int p = 0; p < (adam7 ? 7 : 1); ++p) {
    const int* g = adam7 ? kPass[p] : nullptr;
    Bytes above;
    for (int y = g ? g[0] : 0; y < side; y += g ? g[1] : 1) {
      Bytes row;
      for (int x = g ? g[2] : 0; x < side; x += g ? g[3] : 1)
        row.insert(row.end(), rows[y].begin() + x * channels, rows[y].begin() + (x + 1) * channels);
      // `above` is emptied for each pass, so each pass's first row is filtered against a row of
      // zeros.
      if (above.empty()) above.assign(row.size(), 0);
      raw.push_back(uint8_t(filter));
      rowBytes.push_back(uInt(row.size() + 1));
      for (size_t i = 0; i < row.size(); ++i) {
        // a is the same channel one pixel left, b the one above, c the one above-left; zero past
        // the left edge.
        const int a = i >= size_t(channels) ? row[i - channels] : 0;
        const int b = above[i];
        const int c = i >= size_t(channels) ? above[i - channels] : 0;
        int pr = filter == 1 ? a : filter == 2 ? b : 0;
        if (filter == 4) {
          // Picks whichever of a, b, c lies nearest a + b - c, ties going to a then b: a=10, b=20,
          // c=12 gives q=18, pa=8, pb=2, pc=6, so b.
          const int q = a + b - c, pa = std::abs(q - a), pb = std::abs(q - b), pc = std::abs(q - c);
          pr = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        }
        // The difference wraps modulo 256 through the cast.
        raw.push_back(uint8_t(row[i] - pr));
      }
      above = row;
      filter = filter == 1 ? 2 : filter == 2 ? 4 : 1;
    }
  }
  Sample s;
  s.side = side;
  s.rawSize = raw.size();
  s.rowBytes = std::move(rowBytes);
  uLongf size = compressBound(uLong(raw.size()));
  s.idat.resize(size);
  compress2(s.idat.data(), &size, raw.data(), uLong(raw.size()), 6);
  s.idat.resize(size);
  s.file = {137, 80, 78, 71, 13, 10, 26, 10};
  Bytes ihdr;
  PutLong(ihdr, side);
  PutLong(ihdr, side);
  ihdr.insert(ihdr.end(), {8, uint8_t(colorType), 0, 0, uint8_t(adam7 ? 1 : 0)});
  Chunk(s.file, "IHDR", ihdr);
  if (colorType == 3) {
    Bytes plte;
    for (int i = 0; i < 256; ++i) plte.insert(plte.end(), {uint8_t(i), uint8_t(i ^ 0x55), 7});
    Chunk(s.file, "PLTE", plte);
  }
  // Splits the stream into IDAT chunks of at most 65536 bytes: 150000 bytes gives 65536, 65536 and
  // 18928.
  for (size_t at = 0; at < s.idat.size(); at += 65536)
    Chunk(s.file, "IDAT",
          Bytes(s.idat.begin() + at, s.idat.begin() + std::min(at + 65536, s.idat.size())));
  Chunk(s.file, "IEND", {});
  return s;
}

// Builds each sample once and caches it by name; "sprite" and any unknown name become 64 x 64 or
// 2048 x 2048 palette images.
inline const Sample& SampleFor(const std::string& name) {
  static std::map<std::string, Sample> samples;
  auto it = samples.find(name);
  if (it != samples.end()) return it->second;
  const int type = name == "rgb" || name == "rgb_adam7" ? 2
                   : name == "rgba"                     ? 6
                   : name == "grey"                     ? 0
                                                        : 3;
  return samples[name] = MakeSample(type, name == "rgb_adam7", name == "sprite" ? 64 : kSide);
}

inline const char* const kCases[] = {"rgb", "rgba", "grey", "palette", "rgb_adam7"};
// Rows of 65 bytes, the size of the sprites a batch recolours by the thousand.
inline const char* const kReadCases[] = {"rgb", "rgba", "grey", "palette", "rgb_adam7", "sprite"};

}  // namespace tinct::bench
