// The image data: Adam7 against plain rows, IDAT splits, filters and every read failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "png/decode/png_read_stream.h"
#include "png/decode/png_vector.h"
#include "png/png_paeth.h"
#include "png/png_passes.h"
#include "tests/png/png_test_util.h"

namespace tinct {
namespace {

using test::Bytes;
using test::PngBuilder;
using test::RawImage;

struct Format {
  int colorType, depth;
};

Bytes MakeFile(const RawImage& image, Format f, bool adam7, size_t piece = 0) {
  PngBuilder b;
  b.Header(image.width, image.height, f.depth, f.colorType, adam7 ? 1 : 0);
  if (f.colorType == 3) b.Chunk("PLTE", test::RampPalette());
  b.ImageData(test::Deflate(test::FilteredData(image, adam7)), piece);
  return b.End().bytes();
}

class Adam7Twins : public ::testing::TestWithParam<std::tuple<Format, std::pair<int, int>>> {};

TEST_P(Adam7Twins, EndAsTheirPlainTwin) {
  const auto [f, size] = GetParam();
  const RawImage image =
      RawImage::Random(size.first, size.second, f.depth * test::SamplesOf(f.colorType), 7);
  auto plain = test::LoadPng(MakeFile(image, f, false));
  auto laced = test::LoadPng(MakeFile(image, f, true));
  EXPECT_EQ(laced->Interlace, 1);
  EXPECT_TRUE(test::SamePixels(*plain->ImageBitmap, *laced->ImageBitmap));
  ASSERT_EQ(plain->HasAlpha, (f.colorType & 4) != 0);
  ASSERT_EQ(laced->HasAlpha, plain->HasAlpha);
  if (plain->HasAlpha) {
    EXPECT_TRUE(test::SamePixels(*plain->AlphaBitmap, *laced->AlphaBitmap));
    // The mask holds 255 - alpha; the last sample of a pixel is its alpha (high byte first).
    const int bytes = f.depth * test::SamplesOf(f.colorType) / 8;
    const uint8_t alpha = image.rows[0][bytes - (f.depth == 16 ? 2 : 1)];
    EXPECT_EQ(plain->AlphaBitmap->Canvas().Pixels(0, 0) & 0xFF, 255u - alpha);
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryFormat, Adam7Twins,
    ::testing::Combine(::testing::Values(Format{0, 1}, Format{0, 2}, Format{0, 4}, Format{0, 8},
                                         Format{0, 16}, Format{2, 8}, Format{2, 16}, Format{3, 1},
                                         Format{3, 2}, Format{3, 4}, Format{3, 8}, Format{4, 8},
                                         Format{4, 16}, Format{6, 8}, Format{6, 16}),
                       ::testing::Values(std::pair{1, 1}, std::pair{5, 1}, std::pair{4, 4},
                                         std::pair{13, 11}, std::pair{33, 9})));

TEST(ImageData, DecodesAlikeInAnyIdatSplit) {
  const RawImage image = RawImage::Random(160, 120, 24, 3);  // about 57 KB compressed
  const Bytes compressed = test::Deflate(test::FilteredData(image, false));
  ASSERT_GT(compressed.size(), 40000u);
  auto whole = test::LoadPng(MakeFile(image, {2, 8}, false));
  for (size_t piece : {size_t(1), size_t(40000)}) {
    auto split = test::LoadPng(MakeFile(image, {2, 8}, false, piece));
    EXPECT_TRUE(test::SamePixels(*whole->ImageBitmap, *split->ImageBitmap)) << piece;
  }
  // Empty IDAT chunks, as encoders that flush write them, first, in the middle (one, or several
  // in a row) and between pieces that straddle the 32,768-byte input pieces, do no harm.
  const size_t half = compressed.size() / 2;
  const Bytes front(compressed.begin(), compressed.begin() + half);
  const Bytes back(compressed.begin() + half, compressed.end());
  const Bytes files[] = {
      PngBuilder().Header(160, 120, 8, 2).Chunk("IDAT", {}).ImageData(compressed).End().bytes(),
      PngBuilder()
          .Header(160, 120, 8, 2)
          .ImageData(front)
          .Chunk("IDAT", {})
          .ImageData(back)
          .End()
          .bytes(),
      PngBuilder()
          .Header(160, 120, 8, 2)
          .ImageData(front, 7)
          .Chunk("IDAT", {})
          .Chunk("IDAT", {})
          .Chunk("IDAT", {})
          .ImageData(back, 40000)
          .End()
          .bytes(),
  };
  for (const Bytes& file : files)
    EXPECT_TRUE(test::SamePixels(*whole->ImageBitmap, *test::LoadPng(file)->ImageBitmap));
}

TEST(ImageData, IgnoresDataAfterTheLastRowAndReadsTheChunksAfterIt) {
  const RawImage image = RawImage::Random(9, 5, 8, 1);
  Bytes compressed = test::Deflate(test::FilteredData(image, false));
  compressed.insert(compressed.end(), 50, 0xAB);  // bytes after the zlib stream's end
  Bytes comment{'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'};
  PngBuilder b;
  b.Header(9, 5, 8, 0).ImageData(compressed).Chunk("IDAT", {1, 2, 3}).Chunk("tEXt", comment);
  b.Chunk("IDAT", {4, 5}).End();
  auto png = test::LoadPng(b.bytes());
  EXPECT_EQ(png->Comment, "hi\r\n");
  for (int x = 0; x < 9; ++x)
    EXPECT_EQ(png->ImageBitmap->Canvas().Pixels(x, 4), image.rows[4][x] * 0x010101u);
}

// Whole rows go straight into the bitmap, as they are (grey) or converted (RGB). The row with an
// unknown filter is left as the bitmap was prepared, like the last row that is never reached; the
// rows before it end in zero padding, as ever.
TEST(ImageData, UnknownFilterFailsAfterTheRowsBeforeIt) {
  for (const int colorType : {0, 2}) {
    SCOPED_TRACE(colorType);
    const int bytes = colorType == 2 ? 3 : 1;
    const RawImage image = RawImage::Random(6, 4, 8 * bytes, 2);
    Bytes raw;
    for (int y = 0; y < 4; ++y) {
      raw.push_back(y == 2 ? 5 : 0);
      raw.insert(raw.end(), image.rows[y].begin(), image.rows[y].end());
    }
    TOrbPNG png;
    const Bytes file =
        PngBuilder().Header(6, 4, 8, colorType).ImageData(test::Deflate(raw)).End().bytes();
    EXPECT_EQ(test::LoadError(file, &png), "Read Image (PNG): Read Error");
    const TBitmapImage& stored = png.ImageBitmap->Image();
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 6; ++x) {
        const uint8_t* p = image.rows[y].data() + x * bytes;
        const TColor want = bytes == 3 ? MakeColor(p[0], p[1], p[2]) : p[0] * 0x010101u;
        EXPECT_EQ(png.ImageBitmap->Canvas().Pixels(x, y), want) << x << "," << y;
      }
      for (uint32_t i = 6 * bytes; i < stored.stride; ++i)
        EXPECT_EQ(stored.Row(y)[i], 0) << "padding of row " << y;
    }
    EXPECT_TRUE(std::equal(stored.Row(2), stored.Row(2) + stored.stride, stored.Row(3)));
  }
}

TEST(ImageData, DataThatStopsBeforeTheLastRowIsAReadError) {
  const RawImage image = RawImage::Random(40, 30, 24, 4);
  const Bytes compressed = test::Deflate(test::FilteredData(image, false));
  const Bytes half(compressed.begin(), compressed.begin() + compressed.size() / 2);
  const Bytes rest(compressed.begin() + compressed.size() / 2, compressed.end());
  Bytes damaged = compressed;
  damaged[compressed.size() / 2] ^= 0xFF;
  damaged[compressed.size() / 2 + 1] ^= 0x55;
  // The check value after the last row: met while that row is inflated, as the whole stream is
  // in one input piece.
  Bytes wrongCheck = compressed;
  wrongCheck.back() ^= 1;
  const Bytes cases[] = {
      PngBuilder().Header(40, 30, 8, 2).ImageData(half).End().bytes(),
      PngBuilder()
          .Header(40, 30, 8, 2)
          .ImageData(half)
          .Chunk("tEXt", {'a', 0})
          .ImageData(rest)
          .End()
          .bytes(),
      // An empty IDAT chunk is passed over, but what follows it must still be IDAT.
      PngBuilder()
          .Header(40, 30, 8, 2)
          .ImageData(half)
          .Chunk("IDAT", {})
          .Chunk("tEXt", {'a', 0})
          .ImageData(rest)
          .End()
          .bytes(),
      PngBuilder().Header(40, 30, 8, 2).ImageData(half).Chunk("IDAT", {}).End().bytes(),
      // The file ends inside the IDAT chunk.
      [&] {
        Bytes b = PngBuilder().Header(40, 30, 8, 2).ImageData(compressed).bytes();
        b.resize(b.size() - 100);
        return b;
      }(),
      PngBuilder().Header(40, 30, 8, 2).ImageData(damaged).End().bytes(),
      PngBuilder().Header(40, 30, 8, 2).ImageData(wrongCheck).End().bytes(),
      PngBuilder().Header(40, 30, 8, 2).ImageData({0x78, 0x9C, 0xFF, 0xFF}).End().bytes(),
      PngBuilder().Header(40, 30, 8, 2).ImageData({0x12, 0x34}).End().bytes(),
      // A stream that asks for a preset dictionary never loops.
      PngBuilder().Header(40, 30, 8, 2).ImageData({0x78, 0xBB, 0, 0, 0, 1, 3, 0}).End().bytes(),
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(test::LoadError(cases[i]), "Read Image (PNG): Read Error") << "case " << i;
}

TEST(ImageData, ProgressRowsOverAllPasses) {
  EXPECT_EQ(PassRowTotal(1, 8), 15);
  EXPECT_EQ(PassRowTotal(1, 1), 4);
  EXPECT_EQ(PassRowTotal(1, 100), 188);
  EXPECT_EQ(PassRowTotal(0, 100), 100);
}

TEST(ImageData, PaethTiesGoLeftThenAbove) {
  EXPECT_EQ(PaethPredictor(7, 7, 7), 7);
  EXPECT_EQ(PaethPredictor(40, 40, 0), 40);   // p 80: pa = pb = 40 < pc = 80
  EXPECT_EQ(PaethPredictor(0, 30, 10), 30);   // p 20: pb = pc = 10 < pa = 20
  EXPECT_EQ(PaethPredictor(20, 10, 30), 10);  // p 0: pa 20, pb 10, pc 30
}

// Every routine this machine runs (the byte-by-byte one and the vector ones) against the plain
// reconstruction: random rows of every filter type and byte distance, of every length up to a few
// vectors and of a 2048-pixel row, in place and into another row. Some rows hold only bytes near
// 0, 128 and 255, where sums wrap and the predictor's ranges meet their ends; in some every byte
// is 7 under a flat row, where Paeth picks the left neighbour all along the row.
TEST(ImageData, EveryUnfilterRoutineAgreesWithThePlainOne) {
  std::mt19937 gen(5);
  const uint8_t edges[] = {0, 1, 2, 127, 128, 129, 253, 254, 255};
  enum Kind { kRandom, kNearEdges, kFlat };
  const auto randomRow = [&](int length, Kind kind) {
    Bytes row(size_t(length), 7);
    if (kind == kFlat) return row;
    for (auto& b : row) b = kind == kNearEdges ? edges[gen() % std::size(edges)] : uint8_t(gen());
    return row;
  };
  for (int bpp : {1, 2, 3, 4, 6, 8}) {
    std::vector<int> lengths(72);
    std::iota(lengths.begin(), lengths.end(), 1);
    lengths.push_back(2048 * bpp);
    for (const TUnfilterRoutine& r : UnfilterRoutines(bpp)) {
      SCOPED_TRACE(std::string(r.name) + ", " + std::to_string(bpp) + " bytes a pixel");
      for (int filter = 0; filter <= 4; ++filter) {
        for (int length : lengths) {
          for (Kind kind : {kRandom, kNearEdges, kFlat}) {
            const Bytes in = randomRow(length, kind), above = randomRow(length, kind);
            Bytes want(in.size()), into(in.size()), inPlace = in;
            ASSERT_TRUE(UnfilterPlain(filter, in.data(), want.data(), above.data(), length, bpp));
            ASSERT_TRUE(r.routine(filter, in.data(), into.data(), above.data(), length));
            ASSERT_TRUE(r.routine(filter, inPlace.data(), inPlace.data(), above.data(), length));
            ASSERT_EQ(into, want) << "filter " << filter << ", " << length << " bytes";
            ASSERT_EQ(inPlace, want) << "filter " << filter << ", " << length << " bytes, in place";
          }
        }
      }
      const Bytes row{1, 2, 3, 4};
      Bytes out{9, 9, 9, 9};
      EXPECT_FALSE(r.routine(5, row.data(), out.data(), row.data(), 4));
      EXPECT_EQ(out, (Bytes{9, 9, 9, 9}));
    }
  }
}

// Every RGB and RGBA row routine this machine runs against the plain one, at every pixel count up
// to a few vectors, into rows exactly as long as the pixels.
TEST(ImageData, EveryRgbRowRoutineAgreesWithThePlainOne) {
  std::mt19937 gen(7);
  for (bool alpha : {false, true}) {
    const std::vector<TRgbRowRoutine> routines = RgbRowRoutines(alpha);
    for (int pixels = 1; pixels <= 40; ++pixels) {
      Bytes in(size_t(pixels) * (alpha ? 4 : 3));
      for (auto& b : in) b = uint8_t(gen());
      Bytes want(3 * size_t(pixels)), wantMask(static_cast<size_t>(pixels));
      routines.front().routine(in.data(), want.data(), wantMask.data(), pixels);
      EXPECT_EQ(want[0], in[2]);  // blue first
      if (alpha) {
        EXPECT_EQ(wantMask[0], 255 - in[3]);
      }
      for (const TRgbRowRoutine& r : routines) {
        Bytes out(want.size()), mask(wantMask.size());
        r.routine(in.data(), out.data(), mask.data(), pixels);
        EXPECT_EQ(out, want) << r.name << ", " << pixels << " pixels";
        if (alpha) {
          EXPECT_EQ(mask, wantMask) << r.name << ", " << pixels << " pixels";
        }
      }
    }
  }
}

}  // namespace
}  // namespace tinct
