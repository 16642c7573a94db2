// The image data: Adam7 against plain rows, IDAT splits, filters and every read failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "png/decode/png_read_stream.h"
#include "png/decode/png_vector.h"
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

}  // namespace
}  // namespace tinct
