// The signature, the header's checks and messages, and the readers of the ancillary chunks.
#include <gtest/gtest.h>

#include "png/decode/png_read_stream.h"
#include "tests/png/png_test_util.h"

namespace tinct {
namespace {

using test::Bytes;
using test::LoadError;
using test::LoadPng;
using test::PngBuilder;
using test::RawImage;

// Compressed rows of a w x h image of the given bits per pixel, every byte `value`.
Bytes Rows(int w, int h, int bits, uint8_t value = 0) {
  // Random only shapes the rows for w, h and bits; the fill then overwrites every byte, so the
  // seed has no effect on the result.
  RawImage image = RawImage::Random(w, h, bits, 1);
  for (auto& row : image.rows) std::fill(row.begin(), row.end(), value);
  // The rows are filtered without Adam7 and then compressed, ready to go into IDAT.
  return test::Deflate(test::FilteredData(image, false));
}

// Builds a tEXt body: the keyword, one zero byte as separator, then the text with no terminator.
Bytes Text(const std::string& keyword, const std::string& text) {
  Bytes data(keyword.begin(), keyword.end());
  data.push_back(0);
  data.insert(data.end(), text.begin(), text.end());
  return data;
}

// Changes one bit in each of the eight signature bytes in turn, so every signature byte is shown
// to be checked.
TEST(Signature, AnyDifferenceOrAnEmptyFileIsNotPng) {
  const Bytes good = PngBuilder().Header(1, 1, 8, 0).ImageData(Rows(1, 1, 8)).End().bytes();
  EXPECT_EQ(LoadError(good), "");
  for (size_t i = 0; i < 8; ++i) {
    Bytes bad = good;
    bad[i] ^= 0x20;
    EXPECT_EQ(LoadError(bad), "PNG LoadStream: Not PNG Format") << i;
  }
  EXPECT_EQ(LoadError({}), "PNG LoadStream: Not PNG Format");
  // Seven bytes hold less than the whole signature and give the same message as an empty file.
  EXPECT_EQ(LoadError(Bytes(good.begin(), good.begin() + 7)), "PNG LoadStream: Not PNG Format");
}

// One header to try: the IHDR fields after width and height, and the exact error text expected.
struct HeaderCase {
  int depth, colorType, compression, filter, interlace;
  const char* message;  // "" when the file loads
};

class Header : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(Header, IsCheckedInOrderWithItsMessage) {
  const HeaderCase c = GetParam();
  // Bits per pixel, for example depth 16 with colour type 6 (four samples) gives 64.
  const int bits = c.depth * test::SamplesOf(c.colorType);
  PngBuilder b;
  b.Header(3, 2, c.depth, c.colorType, c.interlace, c.compression, c.filter);
  // Rows needs whole bytes, so packed formats such as depth 2 grey (2 bits) fall back to 8; the
  // rows only matter for headers that are accepted.
  b.ImageData(Rows(3, 2, bits % 8 == 0 ? bits : 8)).End();
  TOrbPNG png;
  // LoadError returns an empty text when the load succeeds, so one comparison covers both
  // outcomes.
  EXPECT_EQ(LoadError(b.bytes(), &png), c.message);
  if (std::string(c.message).empty()) {
    EXPECT_EQ(png.Width(), 3);
    // Colour type 10 gives 10 & 3 = 2, not grey, and 10 & 4 = 0, no alpha; 12 gives 0 and 4, grey
    // with alpha.
    EXPECT_EQ(png.Greyscale, (c.colorType & 3) == 0);
    EXPECT_EQ(png.HasAlpha, (c.colorType & 4) != 0);
  }
}

// Types 8, 10, 11, 12 and 14 load, as do compression 1 and filter 1 on type 0. Colour type 15 with
// compression 2 reports the colour type, so that check runs first; then compression, filter and
// interlace. The depth messages differ in case between the combined checks, and the tests compare
// texts exactly.
INSTANTIATE_TEST_SUITE_P(
    Cases, Header,
    ::testing::Values(HeaderCase{8, 8, 0, 0, 0, ""}, HeaderCase{8, 10, 0, 0, 0, ""},
                      HeaderCase{8, 11, 0, 0, 0, ""}, HeaderCase{8, 12, 0, 0, 0, ""},
                      HeaderCase{8, 14, 0, 0, 0, ""}, HeaderCase{8, 0, 1, 1, 0, ""},
                      HeaderCase{8, 9, 0, 0, 0, "Read Header(PNG): Error ColorType"},
                      HeaderCase{8, 13, 0, 0, 0, "Read Header(PNG): Error ColorType"},
                      HeaderCase{8, 15, 2, 0, 0, "Read Header(PNG): Error ColorType"},
                      HeaderCase{8, 0, 2, 2, 2, "Read Header(PNG): not support Compression"},
                      HeaderCase{8, 0, 0, 2, 2, "Read Header(PNG): not supprt Filter"},
                      HeaderCase{8, 0, 0, 0, 2, "Read Header(PNG): not interlace type"},
                      HeaderCase{2, 4, 0, 0, 0, "Read Header(PNG): not Use AlphaChannel"},
                      HeaderCase{3, 4, 0, 0, 0, "Read Header(PNG): Error Bitdepth"},
                      HeaderCase{3, 0, 0, 0, 0, "Read Header(PNG): Error Bitdepth"},
                      HeaderCase{4, 2, 0, 0, 0, "Read Header(PNG): Error BitDepth"},
                      HeaderCase{4, 6, 0, 0, 0, "Read Header(PNG): Error BitDepth"},
                      HeaderCase{16, 3, 0, 0, 0, "Read Header(PNG): Error BitDepth"}));

TEST(HeaderChunk, SecondIhdrIsRefused) {
  // The second header is refused even though it repeats the first exactly.
  const Bytes file = PngBuilder().Header(1, 1, 8, 0).Header(1, 1, 8, 0).End().bytes();
  EXPECT_EQ(LoadError(file), "Read Header(PNG): appear two IHDR");
}

// Sizes that overflow 32-bit row arithmetic, are not positive or exceed the pixel-store limit
// are refused before anything is sized from them, and the bitmap keeps what it held.
TEST(HeaderChunk, ImpossibleSizesAreRefusedBeforeAnyBuffer) {
  // Width and height are unsigned so that values with the top bit set can be written.
  struct Case {
    uint32_t w, h;
    int depth, colorType;
  };
  // The last three give rows of exactly 2^31 bits: 0x2000000 × 64, 0x8000000 × 16 and 0x10000000 ×
  // 8.
  const Case cases[] = {{0, 1, 8, 0},
                        {1, 0, 8, 0},
                        {0x80000000u, 1, 8, 0},
                        {1, 0x80000000u, 8, 0},
                        {70000, 70000, 8, 0},
                        {0x7FFFFFFFu, 1, 16, 6},
                        {0x10000000u, 1, 8, 2},
                        {20000, 20000, 8, 4},
                        // Rows of 2^31 bits or more, in images small enough for the store limit.
                        {0x2000000u, 1, 16, 6},
                        {0x8000000u, 1, 16, 0},
                        {0x10000000u, 1, 8, 0}};
  for (const Case& c : cases) {
    // The sizes are passed as int, so 0x80000000 reaches the header as written; the 1 x 1 image
    // data is never read.
    const Bytes file = PngBuilder()
                           .Header(int(c.w), int(c.h), c.depth, c.colorType)
                           .ImageData(Rows(1, 1, 8))
                           .End()
                           .bytes();
    TOrbPNG png;
    EXPECT_EQ(LoadError(file, &png), "Read Header(PNG): Error Image Size") << c.w << "x" << c.h;
    // Empty shows that no bitmap was sized from the refused header.
    EXPECT_TRUE(png.Empty());
  }
}

TEST(Chunks, PaletteEntriesAndOrder) {
  auto entries = [](const Bytes& file) {
    return GetPaletteEntryCount(LoadPng(file)->ImageBitmap->Palette());
  };
  auto palette = [](int bytes) { return Bytes(size_t(bytes), 0x40); };
  // 800 bytes hold 266 whole entries, but only 256 are kept.
  EXPECT_EQ(entries(PngBuilder()
                        .Header(1, 1, 8, 3)
                        .Chunk("PLTE", palette(800))
                        .ImageData(Rows(1, 1, 8))
                        .End()
                        .bytes()),
            256u);
  // 7 bytes give 2 entries; the leftover byte is dropped.
  EXPECT_EQ(entries(PngBuilder()
                        .Header(1, 1, 8, 3)
                        .Chunk("PLTE", palette(7))
                        .ImageData(Rows(1, 1, 8))
                        .End()
                        .bytes()),
            2u);
  // Only the first PLTE counts: 9 bytes give 3 entries, and the 30-byte chunk after it is ignored.
  EXPECT_EQ(entries(PngBuilder()
                        .Header(1, 1, 8, 3)
                        .Chunk("PLTE", palette(9))
                        .Chunk("PLTE", palette(30))
                        .ImageData(Rows(1, 1, 8))
                        .End()
                        .bytes()),
            3u);
  // An RGB image carries its PLTE; the pixels do not use it.
  auto rgb = LoadPng(PngBuilder()
                         .Header(1, 1, 8, 2)
                         .Chunk("PLTE", palette(12))
                         .ImageData(Rows(1, 1, 24, 0x10))
                         .End()
                         .bytes());
  EXPECT_EQ(GetPaletteEntryCount(rgb->ImageBitmap->Palette()), 4u);
  // Each sample of the single pixel is 0x10, giving 0x101010.
  EXPECT_EQ(rgb->ImageBitmap->Canvas().Pixels(0, 0), 0x101010u);
  // A palette image without PLTE keeps its indices and gets no palette.
  auto bare = LoadPng(PngBuilder().Header(2, 1, 8, 3).ImageData(Rows(2, 1, 8, 1)).End().bytes());
  EXPECT_EQ(bare->ImageBitmap->Image().pixels.size() > 0, true);
  // Byte 1 of the row is the second pixel's index, stored as 1.
  EXPECT_EQ(bare->ImageBitmap->ScanLine(0)[1], 1);
}

TEST(Chunks, GammaOnlyBeforePalette) {
  Bytes gamma;
  // 100000 is read as a gamma of 1.0.
  test::PutLong(gamma, 100000);
  auto png = LoadPng(
      PngBuilder().Header(1, 1, 8, 0).Chunk("gAMA", gamma).ImageData(Rows(1, 1, 8)).End().bytes());
  EXPECT_DOUBLE_EQ(png->Gamma, 1.0);
  auto late = LoadPng(PngBuilder()
                          .Header(1, 1, 8, 3)
                          .Chunk("PLTE", {1, 2, 3})
                          .Chunk("gAMA", gamma)
                          .ImageData(Rows(1, 1, 8))
                          .End()
                          .bytes());
  // gAMA after PLTE is passed over, so Gamma keeps its default of 0.
  EXPECT_DOUBLE_EQ(late->Gamma, 0.0);
}

TEST(Chunks, TransparencyKeys) {
  struct Case {
    int depth, colorType;
    Bytes trns;
    uint32_t key;
  };
  // 16-bit samples keep their high byte and 8-bit samples their low byte; the first RGB sample
  // lands in the lowest byte, so FF, 80, 00 give 0x0080FF.
  const Case cases[] = {
      {16, 0, {0x12, 0x34}, 0x121212},
      {8, 0, {0x00, 0x34}, 0x343434},
      {8, 2, {0x00, 0xFF, 0x00, 0x80, 0x00, 0x00}, 0x0080FF},
      {16, 2, {0xFF, 0x00, 0x80, 0x00, 0x00, 0x00}, 0x0080FF},
  };
  for (const Case& c : cases) {
    const int bits = c.depth * test::SamplesOf(c.colorType);
    PngBuilder b;
    b.Header(2, 2, c.depth, c.colorType).Chunk("tRNS", c.trns).ImageData(Rows(2, 2, bits));
    // Copying b leaves the original without IEND, so one builder serves both loads.
    auto ended = LoadPng(PngBuilder(b).End().bytes());
    EXPECT_EQ(ended->TransparentKey, c.key);
    EXPECT_TRUE(ended->ImageBitmap->Transparent());
    EXPECT_EQ(ended->ImageBitmap->TransparentColor(), c.key);
    EXPECT_TRUE(ended->Transparent());
    // Without IEND the walk ran out of data: the rows stay, the colour is not applied.
    auto cut = LoadPng(b.bytes());
    EXPECT_EQ(cut->Width(), 2);
    EXPECT_FALSE(cut->ImageBitmap->Transparent());
  }
  // An alpha channel ignores tRNS.
  auto rgba = LoadPng(PngBuilder()
                          .Header(1, 1, 8, 6)
                          .Chunk("tRNS", {0, 1, 0, 2, 0, 3})
                          .ImageData(Rows(1, 1, 32))
                          .End()
                          .bytes());
  // 0xFFFFFFFF is the value meaning there is no key.
  EXPECT_EQ(rgba->TransparentKey, 0xFFFFFFFFu);
  EXPECT_FALSE(rgba->ImageBitmap->Transparent());
}

TEST(Chunks, PaletteAlphas) {
  const Bytes plte = test::RampPalette(4);
  // Pixels 0, 1, 2, 3 in one 2-bit row.
  const Bytes row = test::Deflate({0, 0x1B});
  auto load = [&](const Bytes& trns) {
    return LoadPng(PngBuilder()
                       .Header(4, 1, 2, 3)
                       .Chunk("PLTE", plte)
                       .Chunk("tRNS", trns)
                       .ImageData(row)
                       .End()
                       .bytes());
  };
  // Exactly one entry, index 1, is fully transparent, so it becomes a colour key and no mask is
  // built.
  auto single = load({255, 0, 255});
  EXPECT_TRUE(single->ImageBitmap->Transparent());
  EXPECT_EQ(single->ImageBitmap->TransparentColor(), 0x01000001u);
  EXPECT_FALSE(single->HasAlpha);
  // Two transparent entries, a partial alpha, or all entries opaque each give a mask instead of a
  // key.
  for (const Bytes& trns : {Bytes{0, 0, 255, 255}, Bytes{255, 128}, Bytes{255, 255, 255, 255}}) {
    auto masked = load(trns);
    EXPECT_FALSE(masked->ImageBitmap->Transparent());
    ASSERT_TRUE(masked->HasAlpha);
    for (int x = 0; x < 4; ++x) {
      // Entries past the end of tRNS count as opaque; alpha 128 gives a mask of 127 × 0x010101 =
      // 0x7F7F7F.
      const int alpha = x < int(trns.size()) ? trns[x] : 255;
      EXPECT_EQ(masked->AlphaBitmap->Canvas().Pixels(x, 0), (255u - alpha) * 0x010101u) << x;
    }
  }
  // More alphas than entries: the rest is skipped. Read without image data to see the marker.
  TBitmap bitmap;
  TOrbPNGReadStream reader;
  TMemoryStream in(PngBuilder()
                       .Header(4, 1, 8, 3)
                       .Chunk("PLTE", plte)
                       .Chunk("tRNS", {1, 2, 3, 4, 5, 6})
                       .End()
                       .bytes());
  // With no IDAT in the file, the reader stops after the chunks and its fields can be inspected.
  reader.LoadBitmap(&bitmap, in, 0);
  EXPECT_EQ(reader.TransparentKey, 0x01FFFFFFu);
  // The fourth alpha is stored; the fifth and sixth have no entry to go to, so index 4 stays 255.
  EXPECT_EQ(reader.PaletteAlpha[3], 4);
  EXPECT_EQ(reader.PaletteAlpha[4], 255);
  // tRNS before PLTE ends the walk there without a message.
  auto early = LoadPng(PngBuilder()
                           .Header(4, 1, 2, 3)
                           .Chunk("tRNS", {0})
                           .Chunk("PLTE", plte)
                           .ImageData(row)
                           .End()
                           .bytes());
  // The walk stops at the early tRNS, before PLTE and the image data, so no pixels are read.
  EXPECT_TRUE(early->Empty());
  EXPECT_FALSE(early->ImageBitmap->Transparent());
}

TEST(Chunks, Comments) {
  auto comment = [](std::initializer_list<Bytes> texts) {
    PngBuilder b;
    b.Header(1, 1, 8, 0);
    for (const Bytes& t : texts) b.Chunk("tEXt", t);
    return LoadPng(b.ImageData(Rows(1, 1, 8)).End().bytes())->Comment;
  };
  // Each Comment text ends in CRLF and a further CRLF separates texts: "A\r\n" + "\r\n" + "B\r\n".
  EXPECT_EQ(comment({Text("Comment", "A"), Text("Comment", "B")}), "A\r\n\r\nB\r\n");
  // Only the keyword "Comment", matched with its case, is used, and an empty text adds nothing.
  EXPECT_EQ(comment({Text("comment", "A"), Text("Title", "B"), Text("Comment", "")}), "");
  // A body with no zero separator has no text and is ignored.
  EXPECT_EQ(comment({Bytes{'C', 'o', 'm', 'm', 'e', 'n', 't'}}), "");
  // Before the header and after the image data too.
  auto png = LoadPng(PngBuilder()
                         .Chunk("tEXt", Text("Comment", "x"))
                         .Header(1, 1, 8, 0)
                         .ImageData(Rows(1, 1, 8))
                         .Chunk("tEXt", Text("Comment", "y"))
                         .End()
                         .bytes());
  EXPECT_EQ(png->Comment, "x\r\n\r\ny\r\n");
}

TEST(Chunks, TimeBackgroundAndUnknownChunks) {
  // The year is a big-endian pair: 0x07E6 is 2022.
  const Bytes time{0x07, 0xE6, 12, 31, 23, 59, 58};
  auto png = LoadPng(PngBuilder()
                         .Chunk("tIME", time)
                         .Header(1, 1, 1, 0)
                         .Chunk("abCd", {1, 2})
                         .Chunk("ABCD", {3})
                         .ImageData(Rows(1, 1, 1))
                         .Chunk("bKGD", {0, 1})
                         .End()
                         .bytes());
  EXPECT_EQ(png->ModificationTime, (TPNGTime{2022, 12, 31, 23, 59, 58}));
  // The grey value 1 is copied into all three bytes.
  EXPECT_EQ(png->BackgroundColor, 0x010101u);  // 1-bit samples are not scaled
  Bytes eight = time;
  // tIME must be exactly seven bytes; eight leave ModificationTime at its default.
  eight.push_back(0);
  auto ignored = LoadPng(PngBuilder()
                             .Header(1, 1, 8, 3)
                             .Chunk("tIME", eight)
                             .ImageData(Rows(1, 1, 8))
                             .Chunk("bKGD", {5})
                             .End()
                             .bytes());
  EXPECT_EQ(ignored->ModificationTime, TPNGTime{});
  // A palette background is kept as its index, 5, with 0x01 in the top byte.
  EXPECT_EQ(ignored->BackgroundColor, 0x01000005u);
}

// A fixed-size chunk that is too short is passed over by its declared length, so the chunks
// after it are read from their own start.
TEST(Chunks, ShortFixedChunksKeepTheWalkAligned) {
  // Each fixed-size chunk here is shorter than its layout requires.
  auto png = LoadPng(PngBuilder()
                         .Header(1, 1, 8, 2)
                         .Chunk("gAMA", {1, 2})
                         .Chunk("pHYs", {1})
                         .Chunk("sBIT", {8})
                         .Chunk("bKGD", {0})
                         .Chunk("tRNS", {1, 2})
                         .Chunk("tEXt", Text("Comment", "ok"))
                         .ImageData(Rows(1, 1, 24))
                         .End()
                         .bytes());
  EXPECT_EQ(png->Comment, "ok\r\n");
  // None of the short chunks changes its field; each keeps its default.
  EXPECT_EQ(png->Gamma, 0.0);
  EXPECT_EQ(png->ResolutionX, 0);
  EXPECT_EQ(png->BackgroundColor, 0xFFFFFFFFu);
  EXPECT_EQ(png->TransparentKey, 0xFFFFFFFFu);
  EXPECT_EQ(png->Width(), 1);
}

TEST(Chunks, HostileLengthsEndQuietly) {
  // A tEXt chunk that declares 2 GB, and a chunk length that reads as negative.
  Bytes huge = PngBuilder().Header(1, 1, 8, 0).bytes();
  // The declared length runs far past the three bytes that follow, yet the load ends without a
  // message.
  test::PutLong(huge, 0x7FFFFFF0);
  huge.insert(huge.end(), {'t', 'E', 'X', 't', 'C', 'o', 'm'});
  EXPECT_EQ(LoadError(huge), "");
  Bytes negative = PngBuilder().Header(1, 1, 8, 0).bytes();
  // 0x80000000 is negative when read as a signed 32-bit length.
  test::PutLong(negative, 0x80000000u);
  negative.insert(negative.end(), {'z', 'z', 'z', 'z', 0, 0, 0, 0});
  EXPECT_EQ(LoadError(negative), "");
}

TEST(Chunks, ImageDataBeforeTheHeaderGivesAnEmptyImage) {
  TOrbPNG png;
  // IDAT before IHDR is not decoded, and the load still reports no error.
  EXPECT_EQ(LoadError(PngBuilder().ImageData(Rows(1, 1, 8)).Header(1, 1, 8, 0).End().bytes(), &png),
            "");
  EXPECT_EQ(png.Width(), 0);
  EXPECT_EQ(png.Height(), 0);
}

}  // namespace
}  // namespace tinct
