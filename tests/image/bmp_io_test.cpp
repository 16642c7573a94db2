// BMP reading and writing on small files built here, field by field.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <vector>

#include "image/bitmap.h"
#include "image/bmp_io.h"
#include "image/canvas.h"
#include "image/exceptions.h"
#include "image/scaled_copy.h"
#include "image/stream.h"

namespace tinct {
namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
uint32_t Get32(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

// An 8-bit info-header file; entry i of its table is grey i, pixel (x, row r from the bottom)
// is x + r.
struct Bmp8 {
  int width = 4, height = 2;
  uint32_t colorsUsed = 0, tableEntries = 256;
  uint32_t imageSize = UINT32_MAX;  // the true size unless set
  size_t gap = 0;                   // bytes between the table and the pixels
  uint32_t offBits = UINT32_MAX;    // bfOffBits: where the pixels start unless set
  size_t pixelBytes = SIZE_MAX;     // how many pixel bytes the file really holds

  Bytes Make() const {
    const uint32_t stride = uint32_t((width * 8 + 31) / 32 * 4);
    Bytes b{'B', 'M'};
    const uint32_t pixelsAt = uint32_t(14 + 40 + 4 * tableEntries + gap);
    Put32(b, pixelsAt + stride * uint32_t(height));  // bfSize: not consulted when reading
    Put32(b, 0);
    Put32(b, offBits == UINT32_MAX ? pixelsAt : offBits);
    Put32(b, 40);
    Put32(b, uint32_t(width));
    Put32(b, uint32_t(height));
    Put16(b, 1);
    Put16(b, 8);
    Put32(b, 0);
    Put32(b, imageSize == UINT32_MAX ? stride * uint32_t(height) : imageSize);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, colorsUsed);
    Put32(b, 0);
    for (uint32_t i = 0; i < tableEntries; ++i) {
      const uint8_t g = uint8_t(i);
      b.insert(b.end(), {g, g, g, 0});
    }
    b.insert(b.end(), gap, 0xEE);
    Bytes pixels;
    for (int r = 0; r < height; ++r)
      for (uint32_t x = 0; x < stride; ++x) pixels.push_back(uint8_t(x + r));
    pixels.resize(std::min(pixels.size(), pixelBytes));
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
  }
};

std::unique_ptr<TBitmap> Load(Bytes bytes) {
  TMemoryStream s(std::move(bytes));
  auto b = std::make_unique<TBitmap>();
  b->LoadFromStream(s);
  return b;
}

Bytes Save(const TBitmap& b) {
  TMemoryStream s;
  b.SaveToStream(s);
  return s.TakeBytes();
}

int IndexAt(const TBitmap& b, int x, int y) {
  return int(b.Image().Row(y)[x]);
}

TEST(BmpRead, EmptyStreamGivesEmptyBitmap) {
  auto b = Load({});
  EXPECT_TRUE(b->Empty());
}

// Each refusal keeps the message the window shows and says why in its reason.
TEST(BmpRead, Refusals) {
  struct Case {
    const char* what;
    Bytes bytes;
    const char* message;
    std::string reason;
  };
  Bytes notBm = Bmp8{}.Make();
  notBm[0] = 'P';
  Bytes planes = Bmp8{}.Make();
  planes[26] = 2;
  // A table longer than the bits need is read when the file holds it (BmpRead,
  // ColourTablesLongerThanTheBitsNeed); one that runs past the file's end is a damaged count.
  Bytes tooManyColours = Bmp8{.colorsUsed = 300, .tableEntries = 256}.Make();
  Bytes bits7 = Bmp8{}.Make();
  bits7[28] = 7;
  Bytes shortHeader = Bmp8{}.Make();
  shortHeader[14] = 20;  // neither the core header nor an info header
  Bytes huge = Bmp8{}.Make();
  Put32(huge, 0);
  std::memcpy(&huge[18], "\xff\xff\xff\x3f", 4);  // width near 2^30: the store overflows
  Bytes truncatedTable = Bmp8{}.Make();
  truncatedTable.resize(14 + 40 + 100);
  Bytes inSizeField = Bmp8{}.Make();
  inSizeField.resize(14 + 2);
  Bytes inCoreHeader = Bmp8{}.Make();
  inCoreHeader.resize(14 + 8);
  inCoreHeader[14] = 12;  // a core header, cut after its width
  Bytes negativeWidth = Bmp8{.width = -4}.Make();
  Bytes rgb24Rle = Bmp8{}.Make();
  rgb24Rle[30] = 4;  // compression 4 (JPEG data, or OS/2's 24-bit runs)
  const Case cases[] = {
      {"not BM", notBm, msg::kInvalidBitmap, "no \"BM\" at its start"},
      {"planes 2", planes, msg::kInvalidBitmap, "planes 2"},
      {"bit count 7", bits7, msg::kInvalidBitmap, "bit count 7"},
      {"300 colours", tooManyColours, msg::kInvalidBitmap,
       "a colour table of 300 entries, past the file's end"},
      {"header size 20", shortHeader, msg::kInvalidBitmap, "a header size of 20"},
      {"header size past the end", inCoreHeader, msg::kInvalidBitmap,
       "a header size of 12, past the file's end"},
      {"negative width", negativeWidth, msg::kInvalidBitmap, "a width of -4"},
      {"huge width", huge, msg::kInvalidBitmap,
       "1073741823 x 2 pixels, more than an image may hold"},
      {"compression 4", rgb24Rle, msg::kInvalidBitmap, "compression 4"},
      {"table cut short", truncatedTable, msg::kStreamRead,
       "a colour table of 256 entries, past the file's end"},
      {"file header cut short", Bytes{'B', 'M', 0, 0}, msg::kStreamRead,
       "the file header, past the file's end"},
      {"ends in the header size", inSizeField, msg::kInvalidBitmap,
       "the file ends inside its bitmap header"},
  };
  for (const Case& c : cases) {
    auto b = Load(Bmp8{}.Make());
    TMemoryStream s(c.bytes);
    try {
      b->LoadFromStream(s);
      ADD_FAILURE() << c.what << " loaded";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), c.message) << c.what;
      EXPECT_EQ(e.Reason(), c.reason) << c.what;
    }
    EXPECT_EQ(b->Width(), 4) << c.what << ": a failed read keeps the Bitmap";
  }
}

TEST(BmpRead, ShortPixelAreaLeavesTheTopRowsZero) {
  auto b = Load(Bmp8{.height = 4, .pixelBytes = 8}.Make());
  ASSERT_EQ(b->Height(), 4);
  EXPECT_EQ(IndexAt(*b, 1, 3), 1);  // the bottom row was read
  EXPECT_EQ(IndexAt(*b, 1, 2), 2);
  EXPECT_EQ(IndexAt(*b, 1, 1), 0);
  EXPECT_EQ(IndexAt(*b, 3, 0), 0);
}

// The rows the file's end cut off are counted, for the user to be told; a whole file and an
// image-size field smaller than the rows count none.
TEST(BmpRead, PixelDataThatStopEarlyCountTheRowsMissing) {
  struct Case {
    Bmp8 file;
    int missing;
  };
  const Case cases[] = {
      {Bmp8{.height = 4, .pixelBytes = 8}, 2},
      {Bmp8{.height = 4, .pixelBytes = 9}, 2},  // a row read in part is missing
      {Bmp8{.height = 4, .pixelBytes = 0}, 4},
      {Bmp8{.height = 4}, 0},
      {Bmp8{.height = 4, .imageSize = 8, .pixelBytes = 8}, 0},
  };
  for (const Case& c : cases) {
    TMemoryStream s(c.file.Make());
    EXPECT_EQ(ReadBmp(s)->missingRows, c.missing) << c.file.pixelBytes;
  }
}

// Some writers store a table longer than the bits reach (300 entries at 8 bits, or beside
// 24-bit pixels): it is read past, and the entries past 256 are unused.
TEST(BmpRead, ColourTablesLongerThanTheBitsNeed) {
  auto b = Load(Bmp8{.colorsUsed = 300, .tableEntries = 300}.Make());
  EXPECT_EQ(b->PixelFormat(), pf8bit);
  EXPECT_EQ(b->Image().colorTable.size(), 256u);
  EXPECT_EQ(IndexAt(*b, 3, 0), 4);  // the pixels start after the whole table
  EXPECT_EQ(b->Canvas().Pixels(3, 0), MakeColor(4, 4, 4));
}

TEST(BmpRead, ImageSizeLargerThanTheStoreIsCapped) {
  auto b = Load(Bmp8{.imageSize = 0x7FFFFFFF}.Make());
  EXPECT_EQ(IndexAt(*b, 3, 0), 4);
}

// bfOffBits places the pixels when it points past the table and inside the file; an offset of 0,
// one into the headers or table, or one past the end reads the pixels right after the table.
TEST(BmpRead, PixelsStartAtTheirOffsetWhenItLiesPastTheTable) {
  struct Case {
    uint32_t offBits;
    std::array<int, 3> bottomRow;  // its first three indices
  };
  // Two gap bytes 0xEE: the pixels proper start at 14 + 40 + 1024 + 2 = 1080; the file is 1088.
  const Case cases[] = {
      {1080, {0, 1, 2}},  // the gap is stepped over
      {1081, {1, 2, 3}},  // the offset is taken as it is, one byte into the pixels
      {0, {0xEE, 0xEE, 0}},
      {20, {0xEE, 0xEE, 0}},    // into the header
      {1078, {0xEE, 0xEE, 0}},  // the end of the table: no gap to step over
      {1088, {0xEE, 0xEE, 0}},  // the end of the file
      {0xFFFFFFF0, {0xEE, 0xEE, 0}},
  };
  for (const Case& c : cases) {
    auto b = Load(Bmp8{.gap = 2, .offBits = c.offBits}.Make());
    for (int x = 0; x < 3; ++x) EXPECT_EQ(IndexAt(*b, x, 1), c.bottomRow[size_t(x)]) << c.offBits;
  }

  // The run-length data of a compressed file start there too.
  Bytes rle = Bmp8{.width = 4, .height = 1, .colorsUsed = 2, .tableEntries = 2, .gap = 3}.Make();
  rle.resize(14 + 40 + 8 + 3);
  rle[14 + 16] = 1;                     // compression: run-length 8-bit
  rle.insert(rle.end(), {4, 1, 0, 1});  // four pixels of index 1, end of bitmap
  EXPECT_EQ(Load(rle)->Canvas().Pixels(3, 0), MakeColor(1, 1, 1));
}

// A 4-bit core-header file of one row of four pixels, indices 0 to 3, with `entries` 3-byte
// table entries; entry i is grey 10 (i + 1).
Bytes Core4(uint32_t entries, uint32_t offBits) {
  Bytes b{'B', 'M'};
  Put32(b, 0);  // bfSize: not consulted
  Put32(b, 0);  // reserved
  Put32(b, offBits);
  Put32(b, 12);  // core header
  Put16(b, 4);   // width
  Put16(b, 1);   // height
  Put16(b, 1);   // planes
  Put16(b, 4);   // bits per pixel
  for (uint32_t i = 0; i < entries; ++i) {
    const uint8_t g = uint8_t(10 * (i + 1));
    b.insert(b.end(), {g, g, g});
  }
  b.insert(b.end(), {0x01, 0x23, 0, 0});  // indices 0 1 2 3, padded to 4 bytes
  return b;
}

// A core header's table is as long as bfOffBits says when that is 14 + 12 + 3n with n below the
// full 2^bits; the entries it leaves out are black. Any other offset keeps the full table.
TEST(BmpRead, ShortCoreTablesEndWhereThePixelsStart) {
  const TColor grey[] = {MakeColor(10, 10, 10), MakeColor(20, 20, 20), MakeColor(30, 30, 30),
                         MakeColor(40, 40, 40)};
  struct Case {
    Bytes file;
    TColor last;  // the colour of index 3
  };
  const Case cases[] = {
      {Core4(3, 14 + 12 + 9), clBlack},
      {Core4(16, 14 + 12 + 48), grey[3]},
      {Core4(16, 0), grey[3]},
      {Core4(16, 14 + 12 + 47), grey[3]},  // not a whole entry: the full table
  };
  for (const Case& c : cases) {
    auto b = Load(c.file);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(b->Canvas().Pixels(x, 0), grey[x]) << x;
    EXPECT_EQ(b->Canvas().Pixels(3, 0), c.last);
    // Written back as the writer writes every core file: with all 16 entries.
    const Bytes saved = Save(*b);
    EXPECT_EQ(Get32(saved, 10), 14u + 12 + 48);
    EXPECT_EQ(Load(saved)->Canvas().Pixels(3, 0), c.last);
  }
}

TEST(BmpWrite, SixteenColoursUsedComeBackAsSixteen) {
  const Bytes file = Bmp8{.colorsUsed = 16, .tableEntries = 16}.Make();
  auto b = Load(file);
  EXPECT_EQ(GetPaletteEntryCount(b->Palette()), 16u);
  const Bytes saved = Save(*b);
  EXPECT_EQ(Get32(saved, 10), 118u);      // bfOffBits
  EXPECT_EQ(Get32(saved, 14 + 32), 16u);  // colours used
  EXPECT_EQ(saved, file);
}

TEST(BmpWrite, EightBitLayout) {
  TBitmap b;
  b.SetPixelFormat(pf8bit);
  b.SetWidth(5);
  b.SetHeight(3);
  const Bytes saved = Save(b);
  EXPECT_EQ(saved.size(), 1078u + 8 * 3);
  EXPECT_EQ(Get32(saved, 2), saved.size());  // bfSize
  EXPECT_EQ(Get32(saved, 10), 1078u);
  EXPECT_EQ(Get32(saved, 14), 40u);
  EXPECT_EQ(Get32(saved, 22), 3u);        // positive height: bottom row first
  EXPECT_EQ(Get32(saved, 14 + 16), 0u);   // compression
  EXPECT_EQ(Get32(saved, 14 + 20), 24u);  // image size
  EXPECT_EQ(Get32(saved, 14 + 32), 256u);
}

TEST(BmpWrite, EmptyBitmapWritesNothing) {
  TBitmap b;
  const auto path = std::filesystem::temp_directory_path() / "tinct-empty.bmp";
  b.SaveToFile(path.string());
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  std::filesystem::remove(path);
}

TEST(BmpWrite, CoreHeaderFilesStayCore) {
  Bytes core{'B', 'M'};
  Put32(core, 14 + 12 + 6 + 4);
  Put32(core, 0);
  Put32(core, 14 + 12 + 6);
  Put32(core, 12);
  Put16(core, 3);  // width
  Put16(core, 1);  // height
  Put16(core, 1);
  Put16(core, 1);                                     // 1 bit a pixel
  core.insert(core.end(), {0, 0, 0, 255, 255, 255});  // black, white
  core.insert(core.end(), {0xA0, 0, 0, 0});
  const Bytes saved = Save(*Load(core));
  EXPECT_EQ(saved, core);
}

TEST(BmpWrite, RunLengthFilesComeBackUnchangedUntilWritten) {
  Bytes rle = Bmp8{.width = 4, .height = 1, .colorsUsed = 2, .tableEntries = 2}.Make();
  rle.resize(14 + 40 + 8);
  rle[14 + 16] = 1;                     // compression: run-length 8-bit
  rle.insert(rle.end(), {4, 1, 0, 1});  // four pixels of index 1, end of bitmap
  auto b = Load(rle);
  EXPECT_EQ(b->PixelFormat(), pfDevice);
  EXPECT_EQ(b->Canvas().Pixels(3, 0), MakeColor(1, 1, 1));
  EXPECT_EQ(Save(*b), rle);

  b->Canvas().SetPixels(0, 0, clWhite);
  const Bytes written = Save(*b);
  EXPECT_NE(written, rle);
  auto again = Load(written);
  EXPECT_EQ(again->Canvas().Pixels(0, 0), clWhite);
  EXPECT_EQ(again->Canvas().Pixels(1, 0), MakeColor(1, 1, 1));
  EXPECT_EQ(GetPaletteEntryCount(again->Palette()), 2u);  // the colour table travels along

  // Being the source of a scaled copy counts as a write too, for that Bitmap alone.
  auto source = Load(rle);
  TBitmap sharer;
  sharer.Assign(source.get());
  TBitmap zoomed;
  zoomed.SetWidth(8);
  zoomed.SetHeight(2);
  StretchBlt(zoomed, 0, 0, 8, 2, *source, 0, 0, 4, 1);
  EXPECT_EQ(Save(sharer), rle);
  EXPECT_EQ(Get32(Save(*source), 14 + 16), 0u);  // written out plain
}

// Read for its indices, a run-length-encoded file is the palette image it holds: 8 or 4 bits,
// its colour table, each pixel its index, and no file kept to write back. Data that end before
// the end-of-bitmap mark count the rows they did not reach, whichever way the file is read.
TEST(BmpRead, RunLengthFilesReadAsTheirIndices) {
  struct Case {
    const char* what;
    uint8_t bits;
    Bytes runs;
    std::array<int, 8> indices;  // the top row, then the bottom one
    int missing;
  };
  const Case cases[] = {
      {"8-bit", 8, {4, 1, 0, 0, 1, 2, 0, 1}, {2, 0, 0, 0, 1, 1, 1, 1}, 0},
      {"4-bit", 4, {4, 0x12, 0, 0, 3, 0x20, 0, 1}, {2, 0, 2, 0, 1, 2, 1, 2}, 0},
      {"8-bit, absolute run", 8, {0, 3, 2, 1, 2, 0, 0, 1}, {0, 0, 0, 0, 2, 1, 2, 0}, 0},
      {"cut after one line", 8, {4, 1, 0, 0}, {0, 0, 0, 0, 1, 1, 1, 1}, 1},
      {"cut inside the first line", 4, {2, 0x22}, {0, 0, 0, 0, 2, 2, 0, 0}, 2},
  };
  for (const Case& c : cases) {
    Bytes file = Bmp8{.width = 4, .height = 2, .colorsUsed = 3, .tableEntries = 3}.Make();
    file.resize(14 + 40 + 12);
    file[28] = c.bits;
    file[30] = c.bits == 8 ? 1 : 2;  // compression: run-length 8- or 4-bit
    std::memset(&file[34], 0, 4);    // image size 0: the data run to the file's end
    file.insert(file.end(), c.runs.begin(), c.runs.end());
    TMemoryStream s(file);
    const auto image = ReadBmp(s, TRleRead::Indices);
    EXPECT_EQ(image->format, c.bits == 8 ? pf8bit : pf4bit) << c.what;
    EXPECT_EQ(image->colorTable.size(), 3u) << c.what;
    EXPECT_TRUE(image->keptFile.empty()) << c.what;
    for (int i = 0; i < 8; ++i) {
      const uint8_t byte = image->Row(i / 4)[c.bits == 8 ? i % 4 : i % 4 / 2];
      const int index = c.bits == 8 ? byte : i % 2 == 0 ? byte >> 4 : byte & 0x0F;
      EXPECT_EQ(index, c.indices[size_t(i)]) << c.what << " pixel " << i % 4 << "," << i / 4;
    }
    EXPECT_EQ(image->missingRows, c.missing) << c.what;
    s.SetPosition(0);
    EXPECT_EQ(ReadBmp(s)->missingRows, c.missing) << c.what << ", as the window reads it";
  }
}

// Masks of 0 with compression 3 read as the 5-6-5 masks the writer gives them, so a round
// trip keeps the colours.
TEST(BmpRead, ZeroMasksAtSixteenBitsAreFiveSixFive) {
  Bytes b{'B', 'M'};
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 14 + 56);
  Put32(b, 56);  // a 56-byte header, with room for masks of its own
  Put32(b, 1);
  Put32(b, 1);
  Put16(b, 1);
  Put16(b, 16);
  Put32(b, 3);  // compression 3, with every mask 0
  Put32(b, 4);
  for (int i = 0; i < 4; ++i) Put32(b, 0);
  for (int i = 0; i < 4; ++i) Put32(b, 0);  // red, green, blue and alpha masks
  Put32(b, 0xF800);                         // one red pixel at 5-6-5, padding
  auto bitmap = Load(b);
  EXPECT_EQ(bitmap->Canvas().Pixels(0, 0), MakeColor(255, 0, 0));
  EXPECT_EQ(Load(Save(*bitmap))->Canvas().Pixels(0, 0), MakeColor(255, 0, 0));
}

TEST(BmpWrite, TopDownFilesRoundTripByteForByte) {
  Bytes topDown = Bmp8{.height = 2, .colorsUsed = 256}.Make();
  std::memcpy(&topDown[22], "\xfe\xff\xff\xff", 4);  // height -2: top row first
  EXPECT_EQ(Save(*Load(topDown)), topDown);
}

}  // namespace
}  // namespace tinct
