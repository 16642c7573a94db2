// Small rows inflated ahead against the same file read one row at a time: the bitmap's and the
// mask's bytes, the exception and where the read left the stream must not differ, for good files
// and for damaged ones (cut short, bytes of the image data changed, the data split into tiny or
// empty IDAT chunks, another chunk or a halting chunk length in the middle of it).
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "fuzz/png_both_ways.h"
#include "png/decode/png_read_stream.h"
#include "tests/png/png_test_util.h"
#include "tests/support/corpus.h"

namespace tinct {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::PngBuilder;
using test::RawImage;

// The read with small rows inflated ahead, and with every row on its own.
fuzz::PngRead Read(const Bytes& file, int aheadRowLimit) {
  TOrbPNG png;
  return fuzz::ReadPng(png, file, aheadRowLimit);
}

::testing::AssertionResult ReadsAlike(const Bytes& file) {
  const fuzz::PngRead ahead = Read(file, RowInflater::kAheadRowLimit);
  const fuzz::PngRead rows = Read(file, 0);
  if (ahead.error != rows.error)
    return ::testing::AssertionFailure()
           << "inflating ahead: \"" << ahead.error << "\", row by row: \"" << rows.error << "\"";
  if (ahead.position != rows.position)
    return ::testing::AssertionFailure() << "stream left at " << ahead.position << " against "
                                         << rows.position << " (" << rows.error << ")";
  if (ahead.image != rows.image)
    return ::testing::AssertionFailure() << "bitmap bytes differ (" << rows.error << ")";
  if (ahead.alpha != rows.alpha)
    return ::testing::AssertionFailure() << "mask bytes differ (" << rows.error << ")";
  return ::testing::AssertionSuccess();
}

uint32_t LongAt(const Bytes& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// A file as the chunks before its image data, the data of its first run of IDAT chunks as one
// piece, and everything after that run.
struct Parts {
  Bytes head, data, tail;
};

// False for a file whose chunks cannot be walked to an IDAT run.
bool SplitImageData(const Bytes& file, Parts& parts) {
  size_t at = 8;
  bool inData = false;
  while (at + 12 <= file.size()) {
    const uint32_t length = LongAt(file, at);
    if (length > file.size() - at - 12) return false;
    const bool idat = std::equal(file.begin() + long(at) + 4, file.begin() + long(at) + 8, "IDAT");
    if (inData && !idat) break;
    if (idat) {
      if (!inData) parts.head.assign(file.begin(), file.begin() + long(at));
      inData = true;
      parts.data.insert(parts.data.end(), file.begin() + long(at) + 8,
                        file.begin() + long(at + 8 + length));
    }
    at += 12 + length;
  }
  if (!inData) return false;
  parts.tail.assign(file.begin() + long(at), file.end());
  return true;
}

Bytes Chunk(const std::string& type, const Bytes& data) {
  PngBuilder b;
  b.Chunk(type, data);
  return Bytes(b.bytes().begin() + 8, b.bytes().end());
}

// How the image data is laid out in IDAT chunks.
struct Layout {
  const char* name;
  size_t piece;        // bytes per IDAT chunk, 0 for one chunk
  bool emptyBetween;   // an IDAT of length 0 after every piece
  const char* insert;  // a chunk put halfway through the data: "", "tEXt", or "halt" for an IDAT
                       // whose length reads as negative
};

const Layout kLayouts[] = {
    {"whole", 0, false, ""},
    {"1-byte", 1, false, ""},
    {"2-byte", 2, false, ""},
    {"7-byte", 7, false, ""},
    {"7-byte+empty", 7, true, ""},
    {"tEXt inside", 0, false, "tEXt"},
    {"halted inside", 0, false, "halt"},
};

Bytes Assemble(const Parts& parts, const Bytes& data, const Layout& layout) {
  Bytes file = parts.head;
  const size_t piece = layout.piece ? layout.piece : data.size() / 2 + 1;
  for (size_t at = 0; at < data.size(); at += piece) {
    const size_t n = std::min(piece, data.size() - at);
    const Bytes c = Chunk("IDAT", Bytes(data.begin() + long(at), data.begin() + long(at + n)));
    file.insert(file.end(), c.begin(), c.end());
    if (layout.emptyBetween) {
      const Bytes empty = Chunk("IDAT", {});
      file.insert(file.end(), empty.begin(), empty.end());
    }
    if (at == 0 && std::string(layout.insert) == "tEXt") {
      const Bytes text = Chunk("tEXt", {'a', 0, 'b'});
      file.insert(file.end(), text.begin(), text.end());
    } else if (at == 0 && std::string(layout.insert) == "halt") {
      const Bytes halt = {0x80, 0, 0, 0, 'I', 'D', 'A', 'T', 1, 2, 3, 4};
      file.insert(file.end(), halt.begin(), halt.end());
    }
  }
  file.insert(file.end(), parts.tail.begin(), parts.tail.end());
  return file;
}

// The image data with `count` single bytes changed at seeded places (every place when count is
// 0), each checked alone, in the given layout.
void CheckChangedBytes(const std::string& name, const Parts& parts, const Layout& layout,
                       size_t count, uint32_t seed) {
  std::mt19937 gen(seed);
  const size_t places = count ? count : parts.data.size();
  for (size_t i = 0; i < places; ++i) {
    Bytes data = parts.data;
    const size_t at = count ? gen() % data.size() : i;
    data[at] ^= uint8_t(1 + gen() % 255);
    ASSERT_TRUE(ReadsAlike(Assemble(parts, data, layout)))
        << name << ", " << layout.name << ", data byte " << at << " changed";
  }
}

// Compressible rows: runs of a few values, so that the data holds matches of every length.
RawImage RunsImage(int width, int height, int bits, uint32_t seed) {
  RawImage image{width, height, bits, {}};
  std::mt19937 gen(seed);
  for (int y = 0; y < height; ++y) {
    Bytes row(size_t((int64_t(width) * bits + 7) / 8));
    for (size_t x = 0; x < row.size();) {
      const uint8_t value = uint8_t(gen() % 6 * 37);
      for (size_t run = 1 + gen() % 40; run > 0 && x < row.size(); --run) row[x++] = value;
    }
    image.rows.push_back(row);
  }
  return image;
}

struct Sample {
  const char* name;
  int width, height, colorType, depth;
  bool adam7;
  int level;  // zlib's; 0 stores the rows
};

Bytes RawData(const Sample& s) {
  const RawImage image = RunsImage(s.width, s.height, s.depth * test::SamplesOf(s.colorType),
                                   uint32_t(s.width * 31 + s.height));
  return test::FilteredData(image, s.adam7);
}

void PrintTo(const Sample& s, std::ostream* os) {
  *os << s.name;
}

// The zlib stream of `raw`, followed by `trailing` bytes in the same IDAT chunk.
Bytes MakeFile(const Sample& s, const Bytes& raw, size_t trailing = 0) {
  uLongf size = compressBound(uLong(raw.size()));
  Bytes compressed(size);
  compress2(compressed.data(), &size, raw.data(), uLong(raw.size()), s.level);
  compressed.resize(size);
  compressed.resize(size + trailing, 0x5A);
  PngBuilder b;
  b.Header(s.width, s.height, s.depth, s.colorType, s.adam7 ? 1 : 0);
  if (s.colorType == 3) b.Chunk("PLTE", test::RampPalette());
  return b.ImageData(compressed).End().bytes();
}

class InflateAhead : public ::testing::TestWithParam<Sample> {};

// Rows of 65 bytes (a sprite), of a few bytes (1-bit, RGBA), 4001 bytes (just under the limit for
// inflating ahead: 8 rows a staging buffer) and 4201 bytes (over it), and Adam7 images whose
// passes fall on both sides of it.
const Sample kSamples[] = {
    {"sprite", 64, 64, 3, 8, false, 6},        {"sprite-adam7", 64, 64, 3, 8, true, 6},
    {"sprite-stored", 64, 64, 3, 8, false, 0}, {"rgba", 20, 9, 6, 8, false, 9},
    {"rgba-adam7", 20, 9, 6, 8, true, 1},      {"one-bit", 33, 5, 3, 1, false, 6},
    {"just-under", 1000, 4, 6, 8, false, 6},   {"over", 700, 4, 2, 16, false, 6},
    {"both-adam7", 1100, 4, 6, 8, true, 6},
};

TEST_P(InflateAhead, ReadsAsRowByRowWhateverTheDamage) {
  const Sample& s = GetParam();
  const Bytes file = MakeFile(s, RawData(s));
  Parts parts;
  ASSERT_TRUE(SplitImageData(file, parts));
  for (const Layout& layout : kLayouts) {
    const Bytes whole = Assemble(parts, parts.data, layout);
    ASSERT_TRUE(ReadsAlike(whole)) << s.name << ", " << layout.name;
    // Cut short anywhere from the image data on: on every byte for the small files.
    const size_t from = parts.head.size();
    const size_t step = std::max<size_t>(1, (whole.size() - from) / 600);
    for (size_t cut = from; cut < whole.size(); cut += step)
      ASSERT_TRUE(ReadsAlike(Bytes(whole.begin(), whole.begin() + long(cut))))
          << s.name << ", " << layout.name << ", cut at " << cut;
  }
  // Every byte of the data changed in turn (damage in each row and at each row end); in the
  // other layouts, seeded places.
  CheckChangedBytes(s.name, parts, kLayouts[0], parts.data.size() <= 4000 ? 0 : 3000, 1);
  for (const Layout& layout : kLayouts) CheckChangedBytes(s.name, parts, layout, 300, 2);
}

// A sound zlib stream that ends before the last row, on every byte of the last rows (in a row,
// on its end, one past it), or holds more than the image, at the end of the image data or with
// bytes after it; and one that asks for a dictionary.
TEST_P(InflateAhead, ReadsAsRowByRowWhenTheStreamEndsEarlyOrLate) {
  const Sample& s = GetParam();
  const Bytes raw = RawData(s);
  const size_t shortest = raw.size() > 10000 ? raw.size() - 10000 : 0;
  const size_t step = std::max<size_t>(1, (raw.size() - shortest) / 1500);
  for (size_t n = shortest; n <= raw.size() + 40; n += n >= raw.size() ? 1 : step) {
    Bytes data(raw.begin(), raw.begin() + long(std::min(n, raw.size())));
    data.resize(n, 0);
    for (size_t trailing : {0, 1, 9})
      ASSERT_TRUE(ReadsAlike(MakeFile(s, data, trailing)))
          << s.name << ", " << n << " of " << raw.size() << ", " << trailing << " bytes after";
  }
  Parts parts;
  ASSERT_TRUE(SplitImageData(MakeFile(s, raw), parts));
  Bytes data = parts.data;
  data[1] = uint8_t((data[1] | 0x20) & 0xE0);
  data[1] = uint8_t(data[1] + (31 - (data[0] * 256 + data[1]) % 31) % 31);
  data.insert(data.begin() + 2, {1, 2, 3, 4});
  ASSERT_TRUE(ReadsAlike(Assemble(parts, data, kLayouts[0]))) << s.name << ", dictionary";
}

INSTANTIATE_TEST_SUITE_P(Samples, InflateAhead, ::testing::ValuesIn(kSamples),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

std::vector<fs::path> PngFilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored))
    if (entry.path().extension() == ".png") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

Bytes ReadFile(const fs::path& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  Bytes bytes;
  if (!f) return bytes;
  uint8_t buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
    bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return bytes;
}

// The conformance suite and the fixtures as they are, and each of their files with image data
// changed at seeded places and split into 7-byte chunks.
TEST(InflateAhead, ConformanceFilesAndFixturesReadAsRowByRow) {
  TINCT_SKIP_WITHOUT_CORPUS();
  std::vector<fs::path> files = PngFilesIn(test::kCorpus / "pngsuite");
  ASSERT_FALSE(files.empty());
  const std::vector<fs::path> fixtures = PngFilesIn(fs::path(TINCT_FIXTURES_DIR) / "png");
  files.insert(files.end(), fixtures.begin(), fixtures.end());
  uint32_t seed = 0;
  for (const fs::path& path : files) {
    const Bytes file = ReadFile(path);
    ASSERT_TRUE(ReadsAlike(file)) << path;
    Parts parts;
    if (!SplitImageData(file, parts)) continue;
    CheckChangedBytes(path.filename().string(), parts, kLayouts[0], 40, ++seed);
    CheckChangedBytes(path.filename().string(), parts, kLayouts[3], 10, ++seed);
    ASSERT_TRUE(ReadsAlike(Assemble(parts, parts.data, kLayouts[3]))) << path;
  }
}

}  // namespace
}  // namespace tinct
