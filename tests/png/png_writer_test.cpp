// The PNG writer: every colour type, depth and transparency form read back by libpng and by our
// reader; the row filters; the chunks it writes; the smallest-file search; write failures.
#include <gtest/gtest.h>

#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <thread>

#include "png/decode/png_unfilter.h"
#include "png/encode/png_writer.h"
#include "png/encode/segmented_deflate.h"
#include "tests/png/png_round_trip.h"

namespace tinct {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::PngBuilder;
using test::RawImage;

Bytes Text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// The ancillary chunks every source file carries, each to come back byte for byte.
const Bytes kGama{0, 0, 0xB1, 0x8F};                       // 45455
const Bytes kPhys{0, 0, 0x0B, 0x13, 0, 0, 0x0B, 0x14, 1};  // 2835 x 2836 per metre
const Bytes kTime{0x07, 0xE8, 2, 29, 23, 59, 58};          // 2024-02-29 23:59:58
const Bytes kText = Text(std::string("Comment\0first", 13));
const Bytes kText2 = Text(std::string("Comment\0second\r\nline", 21));

// A PNG file as a user's tools make one.
struct FileCase {
  const char* name;
  int colorType, depth, interlace;
  int paletteEntries;  // PLTE entries (also an RGB file's suggested palette); 0 for none
  Bytes trns;
  int writtenType, writtenDepth;
};

Bytes MakeSourceFile(const FileCase& c) {
  const int bits = c.depth * test::SamplesOf(c.colorType);
  RawImage image = RawImage::Random(13, 7, bits, uint32_t(c.colorType * 100 + c.depth));
  // Palette indices within the palette.
  if (c.colorType == 3 && c.depth == 8)
    for (auto& row : image.rows)
      for (auto& index : row) index = uint8_t(index % c.paletteEntries);
  PngBuilder b;
  b.Header(image.width, image.height, c.depth, c.colorType, c.interlace);
  b.Chunk("gAMA", kGama);
  if (c.paletteEntries) b.Chunk("PLTE", test::RampPalette(c.paletteEntries));
  if (!c.trns.empty()) b.Chunk("tRNS", c.trns);
  b.Chunk("pHYs", kPhys).Chunk("tEXt", kText).Chunk("tEXt", kText2).Chunk("tIME", kTime);
  return b.ImageData(test::Deflate(test::FilteredData(image, c.interlace != 0))).End().bytes();
}

class FileRoundTrip : public ::testing::TestWithParam<FileCase> {};

TEST_P(FileRoundTrip, KeepsTypeDepthPaletteTransparencyAndChunks) {
  const FileCase& c = GetParam();
  const Bytes source = MakeSourceFile(c);
  auto png = test::LoadPng(source);
  png->StampTime = false;
  png->RowFilter = rfByImageKind;
  const Bytes written = test::SavePng(*png);

  std::string why;
  const auto chunks = test::ChunksOf(written, &why);
  ASSERT_EQ(why, "");
  std::vector<std::string> order;
  for (const auto& chunk : chunks)
    if (order.empty() || order.back() != chunk.type) order.push_back(chunk.type);
  std::vector<std::string> expected{"IHDR", "gAMA"};
  if (c.paletteEntries) expected.push_back("PLTE");
  if (!c.trns.empty() && c.writtenType != 4 && c.writtenType != 6) expected.push_back("tRNS");
  expected.insert(expected.end(), {"pHYs", "tEXt", "tIME", "IDAT", "IEND"});
  EXPECT_EQ(order, expected);
  const Bytes& ihdr = chunks[0].data;
  EXPECT_EQ(ihdr[8], c.writtenDepth);
  EXPECT_EQ(ihdr[9], c.writtenType);
  EXPECT_EQ(ihdr[12], c.interlace);
  const std::map<std::string, Bytes> kept{{"gAMA", kGama},
                                          {"pHYs", kPhys},
                                          {"tIME", kTime},
                                          {"PLTE", test::RampPalette(c.paletteEntries)}};
  for (const auto& chunk : chunks) {
    if (auto it = kept.find(chunk.type); it != kept.end()) {
      EXPECT_EQ(chunk.data, it->second) << chunk.type;
    }
  }
  std::vector<Bytes> texts;
  for (const auto& chunk : chunks)
    if (chunk.type == "tEXt") texts.push_back(chunk.data);
  EXPECT_EQ(texts, (std::vector<Bytes>{kText, kText2}));

  test::ExpectLibpngReadsGraphic(*png, written);
  auto back = test::ExpectReaderGivesGraphicBack(*png, written);
  EXPECT_EQ(back->ImageBitmap->PixelFormat(), png->ImageBitmap->PixelFormat());
  EXPECT_EQ(back->Greyscale, png->Greyscale);
  EXPECT_EQ(back->HasAlpha, png->HasAlpha);
  EXPECT_EQ(back->TransparentKey, png->TransparentKey);
  EXPECT_EQ(back->PaletteAlpha, png->PaletteAlpha);
  EXPECT_EQ(back->Comment, png->Comment);
  EXPECT_EQ(back->Gamma, png->Gamma);
  EXPECT_EQ(back->ModificationTime, png->ModificationTime);
  EXPECT_EQ(back->Interlace, png->Interlace);
  if (png->HasAlpha) {
    EXPECT_TRUE(test::SamePixels(*back->AlphaBitmap, *png->AlphaBitmap));
  }
  // Once written, the file comes back byte for byte.
  back->StampTime = false;
  back->RowFilter = rfByImageKind;
  EXPECT_EQ(test::SavePng(*back), written);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, FileRoundTrip,
    ::testing::Values(
        FileCase{"grey1", 0, 1, 0, 0, {}, 0, 1}, FileCase{"grey2_key", 0, 2, 0, 0, {0, 2}, 0, 2},
        FileCase{"grey4_adam7", 0, 4, 1, 0, {}, 0, 4},
        FileCase{"grey8_key", 0, 8, 0, 0, {0, 0x80}, 0, 8},
        FileCase{"grey16_key", 0, 16, 0, 0, {0x12, 0x34}, 0, 8},
        FileCase{"grey_alpha8", 4, 8, 0, 0, {}, 4, 8},
        FileCase{"grey_alpha16_adam7", 4, 16, 1, 0, {}, 4, 8},
        FileCase{"rgb8_key", 2, 8, 0, 0, {0, 1, 0, 2, 0, 3}, 2, 8},
        FileCase{"rgb16_key_suggested_palette", 2, 16, 0, 16, {0xFF, 0, 0x80, 0, 0, 0}, 2, 8},
        FileCase{"rgba8", 6, 8, 0, 0, {}, 6, 8}, FileCase{"rgba16_adam7", 6, 16, 1, 0, {}, 6, 8},
        FileCase{"palette1", 3, 1, 0, 2, {}, 3, 1},
        FileCase{"palette2_adam7", 3, 2, 1, 4, {}, 3, 2},
        // One transparent entry in a longer table: the table as it was, not the shortest.
        FileCase{"palette4_one_transparent", 3, 4, 0, 16, {255, 255, 0, 255, 255}, 3, 4},
        FileCase{"palette8_partial_alpha", 3, 8, 0, 256, {0, 128, 255, 0, 7}, 3, 8},
        FileCase{"palette8_five_entries", 3, 8, 1, 5, {255, 0}, 3, 8}),
    [](const auto& info) { return std::string(info.param.name); });

// A Bitmap from elsewhere (a BMP file, the window's result) saved as a fresh graphic.
struct BitmapCase {
  const char* name;
  TPixelFormat format;
  int paletteEntries;
  TColor transparent;  // clNotSet: none
  int writtenType, writtenDepth;
  Bytes writtenTrns;
};

std::vector<TPaletteEntry> SomeEntries(int count) {
  std::vector<TPaletteEntry> entries;
  for (int i = 0; i < count; ++i)
    entries.push_back({uint8_t(i * 7), uint8_t(255 - i), uint8_t(i * 13), 0});
  return entries;
}

std::unique_ptr<TBitmap> MakeBitmap(const BitmapCase& c) {
  auto owned = std::make_unique<TBitmap>();
  TBitmap& b = *owned;
  b.SetPixelFormat(c.format);
  b.SetWidth(11);
  b.SetHeight(6);
  if (c.paletteEntries) b.SetPalette(CreatePalette(SomeEntries(c.paletteEntries)));
  std::mt19937 gen(uint32_t(c.format));
  const TBitmapImage& image = b.Image();
  const int bytes = int((int64_t(image.width) * image.bitsPerPixel + 7) / 8);
  for (int y = 0; y < b.Height(); ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int i = 0; i < bytes; ++i) row[i] = uint8_t(gen());
    // Indices within the palette, whatever its depth.
    if (image.bitsPerPixel == 8)
      for (int i = 0; i < bytes; ++i) row[i] = uint8_t(row[i] % c.paletteEntries);
  }
  if (c.transparent != clNotSet) {
    b.SetTransparent(true);
    b.SetTransparentColor(c.transparent);
  }
  return owned;
}

class BitmapRoundTrip : public ::testing::TestWithParam<BitmapCase> {};

TEST_P(BitmapRoundTrip, WritesThePixelFormatAsThePngKindThatHoldsIt) {
  const BitmapCase& c = GetParam();
  auto bitmap = MakeBitmap(c);
  TOrbPNG png;
  png.Assign(bitmap.get());
  png.Gamma = 0;
  png.StampTime = false;
  png.ModificationTime = {};
  const Bytes written = test::SavePng(png);
  const auto chunks = test::ChunksOf(written);
  ASSERT_GE(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].data[8], c.writtenDepth);
  EXPECT_EQ(chunks[0].data[9], c.writtenType);
  Bytes trns;
  for (const auto& chunk : chunks) {
    EXPECT_NE(chunk.type, "gAMA");
    EXPECT_NE(chunk.type, "tIME");
    if (chunk.type == "tRNS") trns = chunk.data;
  }
  EXPECT_EQ(trns, c.writtenTrns);
  test::ExpectLibpngReadsGraphic(png, written);
  test::ExpectReaderGivesGraphicBack(png, written);
}

Bytes OneZeroAt(size_t index) {
  Bytes table(index + 1, 255);
  table[index] = 0;
  return table;
}

INSTANTIATE_TEST_SUITE_P(
    EveryFormat, BitmapRoundTrip,
    ::testing::Values(
        BitmapCase{"bit1", pf1bit, 0, clNotSet, 3, 1, {}},
        // The palette is never shortened: three entries need two bits.
        BitmapCase{"bit1_three_entries", pf1bit, 3, clNotSet, 3, 2, {}},
        BitmapCase{"bit4_transparent_index", pf4bit, 16, PaletteIndexColor(5), 3, 4, OneZeroAt(5)},
        BitmapCase{"bit4_256_entries", pf4bit, 256, clNotSet, 3, 8, {}},
        // A colour key marks the entries of that colour.
        BitmapCase{"bit8_colour_key", pf8bit, 200, MakeColor(7 * 9, 255 - 9, 13 * 9), 3, 8,
                   OneZeroAt(9)},
        BitmapCase{"bit15", pf15bit, 0, clNotSet, 2, 8, {}},
        BitmapCase{"bit16", pf16bit, 0, clNotSet, 2, 8, {}},
        BitmapCase{"bit24_colour_key", pf24bit, 0, MakeColor(1, 2, 3), 2, 8, {0, 1, 0, 2, 0, 3}},
        BitmapCase{"bit32", pf32bit, 0, clNotSet, 2, 8, {}},
        BitmapCase{"device", pfDevice, 0, clNotSet, 2, 8, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PngWriter, ReplacedPixelsKeepEverythingElse) {
  auto png = test::LoadPng(MakeSourceFile({"", 3, 4, 0, 16, {255, 255, 0, 255, 255}, 3, 4}));
  png->StampTime = false;
  const Bytes before = test::SavePng(*png);
  // A swap that gives every pixel of entry 3 entry 4 instead.
  TBitmap swapped;
  swapped.Assign(png.get());
  for (int y = 0; y < swapped.Height(); ++y) {
    uint8_t* row = swapped.ScanLine(y);
    for (int x = 0; x < 4; ++x) {
      if ((row[x] >> 4) == 3) row[x] = uint8_t(0x40 | (row[x] & 0x0F));
      if ((row[x] & 0x0F) == 3) row[x] = uint8_t((row[x] & 0xF0) | 4);
    }
  }
  png->Assign(&swapped);
  const Bytes after = test::SavePng(*png);
  auto chunks = test::ChunksOf(after);
  auto original = test::ChunksOf(before);
  ASSERT_EQ(chunks.size(), original.size());
  for (size_t i = 0; i < chunks.size(); ++i) {
    EXPECT_EQ(chunks[i].type, original[i].type);
    if (chunks[i].type != "IDAT") {
      EXPECT_EQ(chunks[i].data, original[i].data) << chunks[i].type;
    }
  }
  auto back = test::LoadPng(after);
  EXPECT_TRUE(test::SamePixels(*back->ImageBitmap, swapped));
}

// The filter types in the rows of a written file, with the raw rows they were applied to.
struct FilteredRows {
  std::vector<int> types;
  std::vector<Bytes> raw;
};

FilteredRows RowsOf(const Bytes& file, int rowBytes, int bpp) {
  const Bytes data = test::InflatedImageData(file);
  FilteredRows rows;
  Bytes above(size_t(rowBytes), 0);
  for (size_t at = 0; at + size_t(rowBytes) < data.size() + 1; at += size_t(rowBytes) + 1) {
    Bytes row(data.begin() + at + 1, data.begin() + at + 1 + rowBytes);
    UnfilterPlain(data[at], row.data(), row.data(), above.data(), rowBytes, bpp);
    rows.types.push_back(data[at]);
    rows.raw.push_back(row);
    above = row;
  }
  return rows;
}

uint64_t SignedMagnitudes(const Bytes& bytes) {
  uint64_t sum = 0;
  for (uint8_t b : bytes) sum += uint64_t(std::abs(int(int8_t(b))));
  return sum;
}

TEST(PngWriter, EveryFilterSetDecodesAlikeAndFiltersAsAsked) {
  struct Kind {
    int colorType, depth, bpp;
  };
  for (const Kind kind : {Kind{2, 8, 3}, Kind{6, 8, 4}, Kind{4, 8, 2}, Kind{0, 2, 1}}) {
    const int samples = test::SamplesOf(kind.colorType);
    // Smooth gradients with noise, so that different rows favour different filters.
    RawImage image{37, 23, kind.depth * samples, {}};
    std::mt19937 gen(5);
    for (int y = 0; y < image.height; ++y) {
      Bytes row(size_t((image.width * image.bits + 7) / 8));
      for (size_t i = 0; i < row.size(); ++i)
        row[i] = uint8_t(y % 3 == 0 ? i * 5 + y : y % 3 == 1 ? gen() % 8 : y * 9 + (gen() & 1));
      // The writer leaves the bits after the last pixel zero.
      if (const int used = (image.width * image.bits) % 8)
        row.back() &= uint8_t(0xFF << (8 - used));
      image.rows.push_back(row);
    }
    const Bytes source = PngBuilder()
                             .Header(image.width, image.height, kind.depth, kind.colorType)
                             .ImageData(test::Deflate(test::FilteredData(image, false)))
                             .End()
                             .bytes();
    auto png = test::LoadPng(source);
    const int rowBytes = int(image.rows[0].size());
    const int sets[] = {rfNone,     rfSub,           rfUp,         rfAverage, rfPaeth,
                        rfAdaptive, rfSub | rfPaeth, rfByImageKind};
    for (int set : sets) {
      SCOPED_TRACE(::testing::Message() << "type " << kind.colorType << " set " << int(set));
      for (uint8_t interlace : {0, 1}) {
        png->RowFilter = uint8_t(set);
        png->Interlace = interlace;
        const Bytes written = test::SavePng(*png);
        test::ExpectLibpngReadsGraphic(*png, written);
        test::ExpectReaderGivesGraphicBack(*png, written);
      }
      png->Interlace = 0;
      const FilteredRows rows = RowsOf(test::SavePng(*png), rowBytes, kind.bpp);
      ASSERT_EQ(rows.raw, image.rows);
      const int allowed = set == rfByImageKind ? (kind.depth < 8 ? rfNone : rfAdaptive) : set;
      Bytes above;
      for (size_t y = 0; y < rows.types.size(); ++y) {
        const int chosen = rows.types[y];
        ASSERT_TRUE(allowed & (1 << chosen)) << "row " << y << " type " << chosen;
        // The choice is the least sum of magnitudes, the lower type on a tie.
        const uint64_t sum =
            SignedMagnitudes(test::FilterRow(chosen, rows.raw[y], above, kind.bpp));
        for (int type = 0; type < 5; ++type) {
          if (!(allowed & (1 << type))) continue;
          const uint64_t other =
              SignedMagnitudes(test::FilterRow(type, rows.raw[y], above, kind.bpp));
          EXPECT_TRUE(sum < other || (sum == other && chosen <= type))
              << "row " << y << ": type " << chosen << " over " << type;
        }
        above = rows.raw[y];
      }
    }
  }
}

std::unique_ptr<TOrbPNG> NoisyRgb(int width, int height) {
  const RawImage image = RawImage::Random(width, height, 24, 11);
  return test::LoadPng(PngBuilder()
                           .Header(width, height, 8, 2)
                           .ImageData(test::Deflate(test::FilteredData(image, false)))
                           .End()
                           .bytes());
}

TEST(PngWriter, ImageDataComesInChunksOfTheSettingClampedTo256To100000) {
  auto png = NoisyRgb(300, 300);  // about 270 KB that do not compress
  for (auto [setting, size] : {std::pair{100, 256}, std::pair{256, 256}, std::pair{1000, 1000},
                               std::pair{32768, 32768}, std::pair{200000, 100000}}) {
    png->ChunkSize = setting;
    std::vector<size_t> sizes;
    for (const auto& chunk : test::ChunksOf(test::SavePng(*png)))
      if (chunk.type == "IDAT") sizes.push_back(chunk.data.size());
    ASSERT_GE(sizes.size(), 2u) << setting;
    for (size_t i = 0; i + 1 < sizes.size(); ++i) ASSERT_EQ(sizes[i], size_t(size)) << setting;
    EXPECT_LE(sizes.back(), size_t(size));
    EXPECT_GT(sizes.back(), 0u);
  }
}

// Image data of more than a piece is deflated in pieces, several at once when the graphic may
// use threads. The file must be the same for any number of them, and a whole zlib stream: zlib
// (checking the joined check value), libpng and our reader read it, whether a piece ends a byte
// past the data, exactly at its end (an empty last piece) or the data is one piece exactly
// (one stream, as for any smaller image). Repeating rows make a piece's matches reach back into
// the one before, through its dictionary.
TEST(PngWriter, LargeImageDataIsTheSameFileOnAnyNumberOfThreads) {
  struct Case {
    const char* name;
    int width, height, colorType, bits;
    uint8_t interlace;
    bool repeating;
  };
  const Case cases[] = {
      {"one piece exactly", 511, 512, 0, 8, 0, true},      // 512 rows of 1 + 511 bytes
      {"a piece and a byte", 52428, 5, 0, 8, 0, false},    // 5 x 52429
      {"two pieces exactly", 511, 1024, 0, 8, 0, true},    // an empty last piece
      {"noisy rgb", 300, 300, 2, 24, 0, false},            // 270,300
      {"rgba interlaced", 260, 260, 6, 32, 1, true},       // seven passes, ~270 KB
      {"noisy rgb in pieces", 700, 520, 2, 24, 0, false},  // 1,092,520: pieces of 1 MiB
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawImage image = RawImage::Random(c.width, c.height, c.bits, 3);
    if (c.repeating)
      for (int y = 0; y < c.height; ++y) image.rows[size_t(y)] = image.rows[size_t(y % 7)];
    auto png = test::LoadPng(PngBuilder()
                                 .Header(c.width, c.height, 8, c.colorType, c.interlace)
                                 .ImageData(test::Deflate(test::FilteredData(image, c.interlace)))
                                 .End()
                                 .bytes());
    png->Interlace = c.interlace;
    png->StampTime = false;
    png->RowFilter = rfAdaptive;
    png->CompressionLevel = 1;
    Bytes first;
    for (int threads : {1, 2, 3}) {
      png->CompressionThreads = threads;
      const Bytes written = test::SavePng(*png);
      if (threads == 1) first = written;
      ASSERT_EQ(written, first) << threads << " threads";
    }
    ASSERT_FALSE(test::InflatedImageData(first).empty()) << "not a whole zlib stream";
    test::ExpectLibpngReadsGraphic(*png, first);
    test::ExpectReaderGivesGraphicBack(*png, first);
  }
}

// The deflater's zlib stream: libdeflate's own for data of one piece (header and check value
// included), and for data of several the data itself, at every level's kind of blocks (stored,
// fast, near-optimal), whatever the bytes around a piece's end, on any number of threads.
TEST(SegmentedDeflater, WritesAZlibStreamOfTheDataAtEveryLevel) {
  const size_t piece = SegmentedDeflater::kPieceBytes;
  std::mt19937 gen(5);
  const auto make = [&](size_t size, int kind) {
    Bytes data(size);
    for (size_t i = 0; i < size; ++i)
      data[i] = kind == 0   ? 0
                : kind == 1 ? uint8_t(gen())
                : kind == 2 ? uint8_t(i % 251 < 20 ? gen() % 4 : i / 97)
                            : uint8_t("ramp shades "[i % 12] + gen() % 2);
    return data;
  };
  const auto deflated = [](const Bytes& data, int level, int threads) {
    Bytes out;
    SegmentedDeflater d(level, threads, data.size(),
                        [&](const uint8_t* p, size_t n) { out.insert(out.end(), p, p + n); });
    // In uneven slices, as rows come.
    for (size_t at = 0; at < data.size(); at += 1000)
      d.Write(std::span(data).subspan(at, std::min<size_t>(1000, data.size() - at)));
    d.Finish();
    return out;
  };
  for (int level : {0, 1, 6, 12}) {
    for (int kind = 0; kind < 4; ++kind) {
      SCOPED_TRACE(testing::Message() << "level " << level << ", kind " << kind);
      // One piece: what libdeflate's own zlib form makes of it.
      const Bytes small = make(5000 + size_t(kind) * 3001, kind);
      std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> c(
          libdeflate_alloc_compressor(level), &libdeflate_free_compressor);
      Bytes own(libdeflate_zlib_compress_bound(c.get(), small.size()));
      own.resize(
          libdeflate_zlib_compress(c.get(), small.data(), small.size(), own.data(), own.size()));
      EXPECT_EQ(deflated(small, level, 1), own);
      // Two pieces (a last one short, or none left for it at level 12).
      const Bytes data = make(level == 12 ? piece : piece + 777 * size_t(kind + 1), kind);
      const Bytes out = deflated(data, level, 1);
      EXPECT_EQ(deflated(data, level, 3), out);
      uLongf size = uLongf(data.size());
      Bytes back(size);
      ASSERT_EQ(uncompress(back.data(), &size, out.data(), uLong(out.size())), Z_OK);
      back.resize(size);
      EXPECT_TRUE(back == data);
      EXPECT_EQ(Bytes(out.begin(), out.begin() + 2), Bytes(own.begin(), own.begin() + 2));
    }
  }
}

// A sprite's image data at the default level is no larger than zlib's default level makes it,
// which is what other PNG writers give at their defaults: sprites ship by the thousand.
TEST(PngWriter, SpriteImageDataIsNoLargerThanZlibsDefaultLevelMakesIt) {
  for (const char* name : {"examples/hero.bmp", "examples/gem.bmp", "examples/slime.bmp"}) {
    SCOPED_TRACE(name);
    TBitmap bitmap;
    bitmap.LoadFromFile(name);
    TOrbPNG png;
    png.Assign(&bitmap);
    png.StampTime = false;
    png.RowFilter = rfByImageKind;
    png.CompressionLevel = -1;
    const Bytes file = test::SavePng(png);
    size_t ours = 0;
    for (const test::PngChunk& c : test::ChunksOf(file))
      if (c.type == "IDAT") ours += c.data.size();
    const Bytes rows = test::InflatedImageData(file);
    ASSERT_FALSE(rows.empty());
    uLongf zlibs = compressBound(uLong(rows.size()));
    Bytes out(zlibs);
    ASSERT_EQ(compress2(out.data(), &zlibs, rows.data(), uLong(rows.size()), 6), Z_OK);
    EXPECT_LE(ours, zlibs);
  }
}

// At the default a palette image of more than a sprite's data is filtered Up where its first
// rows deflate smaller so (a sheet of sprites: rows much like the row above), else None; the
// bytes are the same on any number of threads.
TEST(PngWriter, PaletteImageAtTheDefaultIsFilteredUpWhereThatDeflatesSmaller) {
  const int width = 256, height = 320;  // 82,240 bytes of rows: more than a sprite holds
  std::mt19937 gen(9);
  for (const bool sheet : {true, false}) {
    SCOPED_TRACE(sheet ? "rows like the row above" : "rows of noise");
    RawImage image{width, height, 8, {}};
    Bytes row(width);
    for (int y = 0; y < height; ++y) {
      for (int i = 0; i < (sheet && y > 0 ? 48 : width); ++i)
        row[gen() % width] = uint8_t(gen() % 16);
      image.rows.push_back(row);
    }
    auto png = test::LoadPng(PngBuilder()
                                 .Header(width, height, 8, 3)
                                 .Chunk("PLTE", test::RampPalette(16))
                                 .ImageData(test::Deflate(test::FilteredData(image, false)))
                                 .End()
                                 .bytes());
    png->StampTime = false;
    png->RowFilter = rfByImageKind;
    png->CompressionLevel = -1;
    png->CompressionThreads = 1;
    const Bytes written = test::SavePng(*png);
    png->CompressionThreads = 2;
    EXPECT_EQ(test::SavePng(*png), written);
    const FilteredRows rows = RowsOf(written, width, 1);
    ASSERT_EQ(rows.raw, image.rows);
    const int expected = sheet ? 2 : 0;
    EXPECT_EQ(std::count(rows.types.begin(), rows.types.end(), expected), height);
    png->RowFilter = sheet ? rfNone : rfUp;
    EXPECT_LT(written.size(), test::SavePng(*png).size());
  }
}

// A thread keeps its deflate stream from one image to the next: an image written after others
// with other settings is the file a new stream makes of it.
TEST(PngWriter, AKeptStreamWritesWhatANewOneWrites) {
  auto small = NoisyRgb(40, 30);
  auto other = NoisyRgb(50, 20);
  small->RowFilter = rfAdaptive;
  small->StampTime = false;
  Bytes fresh;
  std::thread([&] { fresh = test::SavePng(*small); }).join();
  for (int level : {9, 1, -1}) {
    other->CompressionLevel = level;
    other->CompressionStrategy = level == 9 ? Z_RLE : -1;
    test::SavePng(*other);
    EXPECT_EQ(test::SavePng(*small), fresh) << "after level " << level;
  }
}

TEST(PngWriter, AncillaryChunksOnlyForWhatTheGraphicHas) {
  auto png = NoisyRgb(3, 2);
  const auto typesAndData = [&] {
    std::vector<std::pair<std::string, Bytes>> out;
    for (const auto& chunk : test::ChunksOf(test::SavePng(*png)))
      if (chunk.type != "IHDR" && chunk.type != "IDAT" && chunk.type != "IEND")
        out.emplace_back(chunk.type, chunk.data);
    return out;
  };
  using Chunks = std::vector<std::pair<std::string, Bytes>>;
  png->StampTime = false;
  EXPECT_EQ(typesAndData(), Chunks{});  // a file without any: none come back
  png->Gamma = 1.0;
  png->ResolutionX = 72;
  png->Comment = "made\r\n\r\nby hand\r\n";
  png->ModificationTime = TPNGTime{2001, 2, 3, 4, 5, 6};
  EXPECT_EQ(typesAndData(), (Chunks{{"gAMA", {0, 1, 0x86, 0xA0}},
                                    {"pHYs", {0, 0, 0, 72, 0, 0, 0, 0, 0}},
                                    {"tEXt", Text(std::string("Comment\0made", 12))},
                                    {"tEXt", Text(std::string("Comment\0by hand", 15))},
                                    {"tIME", {0x07, 0xD1, 2, 3, 4, 5, 6}}}));
  // The time of saving when asked for: the same bytes on every run only without it.
  png->StampTime = true;
  const auto stamped = typesAndData();
  ASSERT_EQ(stamped.back().first, "tIME");
  const TPNGTime now = UtcNow();
  EXPECT_EQ(stamped.back().second[0] * 256 + stamped.back().second[1], now.year);
  // A fresh graphic stamps the time and writes the default gamma.
  TOrbPNG fresh;
  fresh.Assign(png->ImageBitmap.get());
  std::vector<std::string> types;
  for (const auto& chunk : test::ChunksOf(test::SavePng(fresh))) types.push_back(chunk.type);
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "gAMA", "tIME", "IDAT", "IEND"}));
}

TEST(PngWriter, ProgressRunsFromStartToEndOverAllPasses) {
  auto png = NoisyRgb(40, 30);
  png->Interlace = 1;
  std::vector<int> percents;
  std::vector<TProgressStage> stages;
  png->OnProgress = [&](void* sender, TProgressStage stage, uint8_t percent, bool, const TRect&,
                        const std::string&) {
    EXPECT_EQ(sender, png.get());
    percents.push_back(percent);
    stages.push_back(stage);
  };
  test::SavePng(*png);
  ASSERT_GE(percents.size(), 10u);
  EXPECT_EQ(stages.front(), TProgressStage::Starting);
  EXPECT_EQ(percents.front(), 0);
  EXPECT_EQ(stages.back(), TProgressStage::Ending);
  EXPECT_EQ(percents.back(), 100);
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  EXPECT_EQ(std::adjacent_find(percents.begin(), percents.end()), percents.end());
}

TEST(PngWriter, EmptyImageWritesNothing) {
  TOrbPNG png;
  TMemoryStream out;
  png.SaveToStream(out);
  png.WriteData(out);
  EXPECT_EQ(out.Size(), 0);
}

// 270 million 1-bit pixels (34 MB) with 256 entries: an 8-bit PNG row of 270 MB, more than
// any pixel store may hold.
std::unique_ptr<TOrbPNG> TooWideToWrite() {
  TBitmap wide;
  wide.SetPixelFormat(pf1bit);
  wide.SetWidth(270'000'000);
  wide.SetHeight(1);
  wide.SetPalette(CreatePalette(SomeEntries(256)));
  auto png = std::make_unique<TOrbPNG>();
  png->Assign(&wide);
  return png;
}

TEST(PngWriter, RowsTooWideForMemoryAreRefusedBeforeAnyByte) {
  TMemoryStream out;
  EXPECT_THROW(TooWideToWrite()->SaveToStream(out), EOutOfResources);
  EXPECT_EQ(out.Size(), 0);
}

TEST(PngWriter, SmallestOfTheCandidatesIsWritten) {
  auto png = test::LoadPng(MakeSourceFile({"", 3, 8, 0, 256, {}, 3, 8}));
  png->StampTime = false;
  const std::vector<TPNGCompression> candidates = BestCompressions();
  ASSERT_GE(candidates.size(), 6u);
  size_t smallest = SIZE_MAX;
  Bytes first;
  for (const auto& c : candidates) {
    TMemoryStream one;
    WritePng(*png, c, one);
    if (one.Bytes().size() < smallest) {
      smallest = one.Bytes().size();
      first = one.Bytes();
    }
  }
  TMemoryStream best;
  const TPNGCompression chosen = WriteSmallestPng(*png, best, candidates);
  EXPECT_EQ(best.Bytes(), first);
  TMemoryStream again;
  WritePng(*png, chosen, again);
  EXPECT_EQ(again.Bytes(), first);
  test::ExpectReaderGivesGraphicBack(*png, best.Bytes());
}

// A stream that takes `room` bytes and refuses the rest.
class FullStream : public TStream {
 public:
  explicit FullStream(size_t room) : room_(room) {}
  size_t Read(void*, size_t) override { return 0; }
  size_t Write(const void*, size_t count) override {
    const size_t n = std::min(count, room_);
    room_ -= n;
    return n;
  }
  int64_t Seek(int64_t, TSeekOrigin) override { return 0; }

 private:
  size_t room_;
};

TEST(PngWriter, StreamThatFailsRaisesTheWriteError) {
  auto png = NoisyRgb(200, 100);
  png->ChunkSize = 1000;
  const size_t size = test::SavePng(*png).size();
  for (size_t room : {size_t(0), size_t(7), size_t(20), size_t(3000), size - 5}) {
    FullStream out(room);
    try {
      png->SaveToStream(out);
      ADD_FAILURE() << "no error with room for " << room;
    } catch (const EWriteError& e) {
      EXPECT_STREQ(e.what(), "ストリームへの書き込みエラー");
    }
  }
}

class SaveFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("tinct_save_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  static void Put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  fs::path dir_;
};

TEST_F(SaveFile, ReplacesAFileWholeAndKeepsItsPermissions) {
  auto png = NoisyRgb(5, 4);
  const std::string name = Path("out.png");
  Put(name, "old");
  ::chmod(name.c_str(), 0640);
  png->StampTime = false;
  png->SaveToFile(name);
  EXPECT_EQ(ReadWholeFile(name), test::SavePng(*png));
  struct stat info {};
  ::stat(name.c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(Names(), std::vector<std::string>{"out.png"});
  // Through a link the file it names gets the bytes; the link stays.
  fs::create_symlink(name, Path("link.png"));
  png->Comment = "again";
  png->SaveToFile(Path("link.png"));
  EXPECT_TRUE(fs::is_symlink(Path("link.png")));
  EXPECT_EQ(ReadWholeFile(name), test::SavePng(*png));
}

TEST_F(SaveFile, FailureLeavesTheOldFileAndNoOtherBehind) {
  const std::string name = Path("keep.bmp");
  Put(name, "the only copy");
  EXPECT_THROW(SaveFileReplacing(name,
                                 [](TStream& s) {
                                   s.WriteBuffer("half", 4);
                                   throw EWriteError(msg::kStreamWrite);
                                 }),
               EWriteError);
  EXPECT_EQ(ReadWholeFile(name), Bytes(Text("the only copy")));
  EXPECT_THROW(TooWideToWrite()->SaveToFile(name), EOutOfResources);
  EXPECT_EQ(ReadWholeFile(name), Bytes(Text("the only copy")));
  EXPECT_EQ(Names(), std::vector<std::string>{"keep.bmp"});
}

TEST_F(SaveFile, UncreatableFileRaisesTheCreateError) {
  auto png = NoisyRgb(2, 2);
  for (const std::string& name : {Path("missing/out.png"), dir_.string()}) {
    try {
      png->SaveToFile(name);
      ADD_FAILURE() << name;
    } catch (const EFCreateError& e) {
      EXPECT_EQ(std::string(e.what()), "ファイル " + name + " を作成できません");
    }
  }
  EXPECT_TRUE(Names().empty());
}

}  // namespace
}  // namespace tinct
