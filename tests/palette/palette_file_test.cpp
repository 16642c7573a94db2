// Palette files: one table of good and bad files per kind, each file's bytes written here, and
// every writer read back.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "image/bitmap.h"
#include "image/canvas.h"
#include "image/exceptions.h"
#include "palette/palette_file.h"
#include "png/image_file.h"

namespace tinct {
namespace {

namespace fs = std::filesystem;
using Colours = std::vector<TPaletteEntry>;

// One reader case: when `message` is empty the bytes must read as `colours` and `transparent`;
// otherwise reading must throw exactly `message`. The file name starts every message and, where
// content allows more than one kind, decides the kind.
struct PaletteCase {
  const char* name;  // test name
  std::string file;  // the name it is read under
  std::string bytes;
  Colours colours;      // expected, when `message` is empty
  std::string message;  // expected failure
  // Unset for every case whose file holds no transparent entry.
  std::optional<int> transparent = std::nullopt;
  // Makes gtest print only a case's name when it lists the parameter, rather than its bytes.
  friend void PrintTo(const PaletteCase& c, std::ostream* os) { *os << c.name; }
};

// The low `bytes` bytes of `v`, lowest first; for example Le(0x0300, 2) is the bytes 0x00, 0x03.
std::string Le(uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += char(uint8_t(v >> (8 * i)));
  return s;
}

// A RIFF palette: header, an optional chunk before the data, then data with `count` colours of
// which `present` are in the file.
std::string Riff(uint16_t version, uint16_t count, const Colours& present,
                 const std::string& before = "") {
  // The data body: the version and the count, two bytes each, then four bytes for each colour
  // present (red, green, blue, then a zero flag byte).
  std::string data = Le(version, 2) + Le(count, 2);
  for (const TPaletteEntry& c : present)
    data += std::string{char(c.red), char(c.green), char(c.blue), 0};
  // The chunk size comes from `count`, not from the colours present. With count 4 and three
  // colours, the header claims 20 bytes where 16 follow, which is the CountBeyondData case.
  const std::string chunks = before + "data" + Le(4 + 4u * count, 4) + data;
  // The RIFF size covers the four-byte "PAL " form type plus every chunk after it.
  return "RIFF" + Le(uint32_t(4 + chunks.size()), 4) + "PAL " + chunks;
}

// An .act table: 256 triples of (i, 2i, 255 - i), and the count and transparent entry when
// `tail` is given.
std::string Act(std::optional<std::pair<int, int>> tail) {
  std::string s;
  // Each entry's green is the low byte of 2i, which matches the uint8_t(2 * i) that ActColours
  // uses; for example i = 200 gives 144.
  for (int i = 0; i < 256; ++i) s += std::string{char(i), char(2 * i), char(255 - i)};
  // The 4-byte tail makes the file 772 bytes: a big-endian colour count, then a big-endian
  // transparent index, where 0xFFFF means none.
  if (tail) {
    s += char(tail->first >> 8);
    s += char(tail->first & 0xFF);
    s += char(tail->second >> 8);
    s += char(tail->second & 0xFF);
  }
  return s;
}
// The first n entries that Act writes, each with a zero flag byte, as the reader gives them back.
Colours ActColours(int n) {
  Colours c;
  for (int i = 0; i < n; ++i) c.push_back({uint8_t(i), uint8_t(2 * i), uint8_t(255 - i), 0});
  return c;
}

// ActColours(256) with its first entries replaced.
Colours ActWithFirst(std::initializer_list<std::array<int, 3>> first) {
  // For .act files whose first bytes are overwritten to spell another format's signature.
  Colours c = ActColours(256);
  size_t i = 0;
  for (const std::array<int, 3>& rgb : first)
    c[i++] = {uint8_t(rgb[0]), uint8_t(rgb[1]), uint8_t(rgb[2]), 0};
  return c;
}

std::string Lines(const std::string& head, int n, const std::string& eol = "\n") {
  std::string s = head;
  for (int i = 0; i < n; ++i) s += std::to_string(i) + " 0 0" + eol;
  return s;
}

// The three colours most cases expect; red, green and blue come first and the fourth byte is
// always 0.
const Colours kRgb = {{255, 0, 0, 0}, {0, 128, 0, 0}, {1, 2, 3, 0}};

class ReadPalette : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(ReadPalette, GivesItsColoursOrOneLineNamingTheFile) {
  const PaletteCase& c = GetParam();
  // The success path compares the transparent index too, so a case that leaves it unset also
  // asserts that none was found.
  if (c.message.empty()) {
    const TPaletteFile p = ReadPaletteBytes(c.bytes, c.file);
    EXPECT_EQ(p.colours, c.colours);
    EXPECT_EQ(p.transparentIndex, c.transparent);
    return;
  }
  try {
    ReadPaletteBytes(c.bytes, c.file);
    // FAIL returns from the test body, so the catch below only sees an exception thrown by the
    // reader.
    FAIL() << "read without complaint";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Gpl, ReadPalette,
    ::testing::Values(
        PaletteCase{"Plain", "a.gpl",
                    "GIMP Palette\nName: Mine\nColumns: 4\n#\n255 0 0 Red\n0 128 0\n1 2 3\tx y\n",
                    kRgb, ""},
        PaletteCase{"AlignedTabsCrLfBom", "a.gpl",
                    "\xEF\xBB\xBFGIMP Palette\r\n# c\r\n\r\n255\t  0   0\r\n  0 128\t0\tGreen\r\n  "
                    "1   2   3\r\n",
                    kRgb, ""},
        PaletteCase{"UnderAnotherName", "colours.txt", "GIMP Palette\n255 0 0\n0 128 0\n1 2 3\n",
                    kRgb, ""},
        PaletteCase{"NoHeader", "a.gpl", "255 0 0\n", {}, "a.gpl:1: expected 'GIMP Palette'"},
        PaletteCase{"ValueOutOfRange",
                    "a.gpl",
                    "GIMP Palette\n255 0 0\n0 256 0\n",
                    {},
                    "a.gpl:3: '256' is not a value of 0 to 255"},
        PaletteCase{
            "TwoValues", "a.gpl", "GIMP Palette\n255 0\n", {}, "a.gpl:2: expected R G B [name]"},
        PaletteCase{"Negative",
                    "a.gpl",
                    "GIMP Palette\n-1 0 0\n",
                    {},
                    "a.gpl:2: '-1' is not a value of 0 to 255"},
        PaletteCase{"NoColours", "a.gpl", "GIMP Palette\nName: x\n", {}, "a.gpl: no colours"},
        PaletteCase{"TooMany",
                    "a.gpl",
                    Lines("GIMP Palette\n", 257),
                    {},
                    "a.gpl:258: more than 256 colours"},
        PaletteCase{"Empty", "a.gpl", "", {}, "a.gpl:1: expected 'GIMP Palette'"},
        // R G B A and the name under "Channels: RGBA"; the first wholly transparent entry is
        // the one an .act or a PNG key keeps.
        PaletteCase{"Rgba", "a.gpl",
                    "GIMP Palette\nName: Glass\nChannels: RGBA\n255 0 0 255 Red\n0 128 0 0\n1 2 "
                    "3 128\tx y\n",
                    kRgb, "", 1},
        PaletteCase{"RgbaWithoutAlpha",
                    "a.gpl",
                    "GIMP Palette\nChannels: RGBA\n255 0 0 255\n0 128 0\n",
                    {},
                    "a.gpl:4: expected R G B A [name]"},
        PaletteCase{"UnknownChannels",
                    "a.gpl",
                    "GIMP Palette\nChannels: CMYK\n1 2 3 4\n",
                    {},
                    "a.gpl:2: channels 'CMYK'; expected RGB or RGBA"},
        PaletteCase{"ChannelsAfterAColour",
                    "a.gpl",
                    "GIMP Palette\n1 2 3\nChannels: RGBA\n",
                    {},
                    "a.gpl:3: Channels: after the first colour"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Jasc, ReadPalette,
    ::testing::Values(
        PaletteCase{"CrLf", "a.pal", "JASC-PAL\r\n0100\r\n3\r\n255 0 0\r\n0 128 0\r\n1 2 3\r\n",
                    kRgb, ""},
        PaletteCase{"NamedTxt", "a.txt", "JASC-PAL\n0100\n3\n255 0 0\n0 128 0\n1 2 3\n", kRgb, ""},
        PaletteCase{"CountTooHigh",
                    "a.pal",
                    "JASC-PAL\n0100\n4\n255 0 0\n0 128 0\n1 2 3\n",
                    {},
                    "a.pal:6: the count says 4 colours, the file holds 3"},
        PaletteCase{"CountTooLow",
                    "a.pal",
                    "JASC-PAL\n0100\n2\n255 0 0\n0 128 0\n1 2 3\n",
                    {},
                    "a.pal:6: more colours than the count of 2 says"},
        PaletteCase{
            "WrongVersion", "a.pal", "JASC-PAL\n0200\n1\n1 2 3\n", {}, "a.pal:2: expected '0100'"},
        PaletteCase{"CountOver256",
                    "a.pal",
                    "JASC-PAL\n0100\n300\n",
                    {},
                    "a.pal:3: expected a colour count of 1 to 256"},
        PaletteCase{"CutBeforeCount",
                    "a.pal",
                    "JASC-PAL\n0100\n",
                    {},
                    "a.pal:3: the file ends before its colour count"},
        PaletteCase{
            "FourValues", "a.pal", "JASC-PAL\n0100\n1\n1 2 3 4\n", {}, "a.pal:4: expected r g b"},
        PaletteCase{"MissingHeaderByName",
                    "a.pal",
                    "0100\n1\n1 2 3\n",
                    {},
                    "a.pal:1: expected 'JASC-PAL'"}),
    [](const auto& info) { return std::string(info.param.name); });

// In ChunkBefore, the LIST chunk declares 3 bytes and is followed by one pad byte, so the data
// chunk starts at an even offset.
INSTANTIATE_TEST_SUITE_P(
    Riff, ReadPalette,
    ::testing::Values(
        PaletteCase{"Plain", "a.pal", Riff(0x0300, 3, kRgb), kRgb, ""},
        PaletteCase{"NamedBin", "a.bin", Riff(0x0300, 3, kRgb), kRgb, ""},
        // An odd-sized chunk before the data is padded to an even size.
        PaletteCase{"ChunkBefore", "a.pal", Riff(0x0300, 3, kRgb, "LIST" + Le(3, 4) + "abc" + '\0'),
                    kRgb, ""},
        PaletteCase{
            "WrongVersion", "a.pal", Riff(0x0200, 3, kRgb), {}, "a.pal: version 512, not 0x0300"},
        PaletteCase{"CountBeyondData",
                    "a.pal",
                    Riff(0x0300, 4, kRgb),
                    {},
                    "a.pal: the data chunk holds fewer than its 4 colours"},
        PaletteCase{"NoColours", "a.pal", Riff(0x0300, 0, {}), {}, "a.pal: no colours"},
        PaletteCase{"TooMany",
                    "a.pal",
                    Riff(0x0300, 300, ActColours(256)),
                    {},
                    "a.pal: 300 colours; a palette holds at most 256"},
        PaletteCase{"CutInHeader",
                    "a.pal",
                    Riff(0x0300, 3, kRgb).substr(0, 14),
                    {},
                    "a.pal: the file ends before its data chunk"},
        PaletteCase{"ChunkPastEnd",
                    "a.pal",
                    "RIFF" + Le(100, 4) + "PAL LIST" + Le(1000, 4),
                    {},
                    "a.pal: the file ends before its data chunk"}),
    [](const auto& info) { return std::string(info.param.name); });

// Hex lines: an optional '#', surrounding spaces and blank lines are allowed, and the last line
// may lack its newline. Content that fits no kind, under a name that names none, gives the message
// listing what is read.
INSTANTIATE_TEST_SUITE_P(
    Hex, ReadPalette,
    ::testing::Values(
        PaletteCase{"Plain", "a.hex", "ff0000\n008000\n010203\n", kRgb, ""},
        PaletteCase{"HashesCrLfBlank", "a.hex", "#FF0000\r\n\r\n#008000\r\n 010203 \r\n", kRgb, ""},
        PaletteCase{"NamedTxt", "lospec.txt", "ff0000\n008000\n010203", kRgb, ""},
        PaletteCase{"BadDigit", "a.hex", "ff0000\n00800g\n", {}, "a.hex:2: expected RRGGBB"},
        PaletteCase{"Short", "a.hex", "ff000\n", {}, "a.hex:1: expected RRGGBB"},
        PaletteCase{"Empty", "a.hex", "\n\n", {}, "a.hex: no colours"},
        PaletteCase{
            "Unknown",
            "a.dat",
            "hello\n",
            {},
            "a.dat: not a palette Tinct reads (.gpl, .pal, .hex, .act, or a BMP or PNG image)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a tail the 768 bytes give all 256 colours; a 772-byte tail cuts the table to its count.
// ByLength shows that the size alone marks an .act under a .bin name.
INSTANTIATE_TEST_SUITE_P(
    Act, ReadPalette,
    ::testing::Values(
        PaletteCase{"Plain768", "a.act", Act(std::nullopt), ActColours(256), ""},
        // An .act has no header: colours whose bytes spell another kind's signature are still
        // colours when the size and the name say .act.
        PaletteCase{"FirstColourSpellsBm", "a.act", "BM" + Act(std::nullopt).substr(2),
                    ActWithFirst({{'B', 'M', 255}}), ""},
        PaletteCase{"ColoursSpellRiffPal", "a.act",
                    "RIFF" + Act(std::nullopt).substr(4, 4) + "PAL " + Act(std::nullopt).substr(12),
                    ActWithFirst({{'R', 'I', 'F'}, {'F', 2, 254}, {2, 4, 'P'}, {'A', 'L', ' '}}),
                    ""},
        PaletteCase{"CountAndTransparent", "a.act", Act(std::pair{16, 3}), ActColours(16), "", 3},
        PaletteCase{"NoTransparent", "a.act", Act(std::pair{256, 0xFFFF}), ActColours(256), ""},
        PaletteCase{"ByLength", "a.bin", Act(std::pair{2, 0xFFFF}), ActColours(2), ""},
        PaletteCase{"TransparentOutside",
                    "a.act",
                    Act(std::pair{16, 16}),
                    {},
                    "a.act: transparent entry 16 lies outside its 16 colours"},
        PaletteCase{"CountTooHigh",
                    "a.act",
                    Act(std::pair{257, 0xFFFF}),
                    {},
                    "a.act: 257 colours; a palette holds at most 256"},
        PaletteCase{"ZeroCount", "a.act", Act(std::pair{0, 0xFFFF}), {}, "a.act: no colours"},
        PaletteCase{"Short",
                    "a.act",
                    Act(std::nullopt).substr(0, 700),
                    {},
                    "a.act: 700 bytes; an .act colour table is 768 or 772 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

// 96 lines of RRGGBB with CR LF are 768 bytes, the length of an .act table: the name decides.
TEST(ReadPalette, AHexFileOfAnActsLengthReadsAsHexUnlessNamedAct) {
  // 96 lines of 8 bytes each make 768 bytes.
  std::string hex;
  for (int i = 0; i < 96; ++i) hex += "0a0b0c\r\n";
  ASSERT_EQ(hex.size(), 768u);
  EXPECT_EQ(ReadPaletteBytes(hex, "a.hex").colours.size(), 96u);
  // Named .act, the same bytes read as a full table of 256 three-byte entries.
  EXPECT_EQ(ReadPaletteBytes(hex, "a.act").colours.size(), 256u);
}

// Gives each test its own directory, keyed by process id so that separate runs do not share files;
// the directory is removed with everything in it after each test.
class PaletteFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tinct-palette-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

// Every writer, read back: the same colours in the same order.
TEST_F(PaletteFiles, EveryWriterReadsBackTheSameColours) {
  // Sizes of one colour, a few, 16 and 17, and the limit of 256.
  for (const size_t count : {size_t(1), size_t(3), size_t(16), size_t(17), size_t(256)}) {
    TPaletteFile palette;
    for (size_t i = 0; i < count; ++i)
      palette.colours.push_back({uint8_t(i * 37), uint8_t(255 - i), uint8_t(i * i), 0});
    // A transparent entry only where at least three colours exist, so index 2 is always inside the
    // palette.
    palette.transparentIndex = count > 2 ? std::optional<int>(2) : std::nullopt;
    // The flag picks the RIFF writer for r.pal; p.pal, under the same extension, is written as
    // JASC text.
    for (const auto& [name, riff] :
         {std::pair{"p.gpl", false}, std::pair{"p.pal", false}, std::pair{"r.pal", true},
          std::pair{"p.hex", false}, std::pair{"p.act", false}, std::pair{"p.png", false}}) {
      SCOPED_TRACE(std::string(name) + " of " + std::to_string(count));
      WritePaletteFile(palette, Path(name), riff);
      const TPaletteFile back = ReadPaletteFile(Path(name));
      EXPECT_EQ(back.colours, palette.colours);
      // Only these two kinds are checked for the transparent entry; DroppedAlpha below reports
      // that JASC, RIFF and hex palettes hold no alpha.
      if (std::string(name) == "p.act" || std::string(name) == "p.png") {
        EXPECT_EQ(back.transparentIndex, palette.transparentIndex);
      }
    }
  }
}

// A GIMP palette as editors write them: names with their own spacing, comments between the
// colours, an alpha a colour; a GIMP palette written from it is the same text (the writer's
// tabs aside), and every kind keeps of it what it can hold.
constexpr const char* kGlassGpl =
    "GIMP Palette\r\n"
    "Name: Stained  glass\r\n"
    "Columns: 4\r\n"
    "Channels: RGBA\r\n"
    "# Made by hand\r\n"
    "255   0   0 128\tRed  glass\r\n"
    "  0   0   0   0\r\n"
    "#  lead\r\n"
    " 10  20  30 255\tLead (dark)  \r\n";

TEST_F(PaletteFiles, AGimpPaletteKeepsItsNamesCommentsAndAlphas) {
  const TPaletteFile glass = ReadPaletteBytes(kGlassGpl, "glass.gpl");
  EXPECT_EQ(glass.name, "Stained  glass");
  // The colours carry a zero flag byte and no alpha; the alphas come back separately, below.
  EXPECT_EQ(glass.colours, (Colours{{255, 0, 0, 0}, {0, 0, 0, 0}, {10, 20, 30, 0}}));
  // Inner double spaces of a name are kept and trailing spaces are trimmed; an unnamed colour has
  // an empty name.
  EXPECT_EQ(glass.colourNames, (std::vector<std::string>{"Red  glass", "", "Lead (dark)"}));
  EXPECT_EQ(glass.alphas, (std::vector<uint8_t>{128, 0, 255}));
  // Each comment records how many colours come before it and keeps its text after the '#', leading
  // spaces included.
  EXPECT_EQ(glass.comments, (std::vector<TPaletteComment>{{0, " Made by hand"}, {2, "  lead"}}));
  // An unnamed colour is written under its hex value, as before.
  EXPECT_EQ(PaletteBytes(glass, PaletteKind::Gpl),
            "GIMP Palette\nName: Stained  glass\nColumns: 4\nChannels: RGBA\n# Made by hand\n"
            "255   0   0 128\tRed  glass\n  0   0   0   0\t#000000\n#  lead\n"
            " 10  20  30 255\tLead (dark)\n");

  // A PNG strip keeps every alpha in tRNS; an .act its first wholly transparent entry.
  WritePaletteFile(glass, Path("glass.png"));
  const TPaletteFile strip = ReadPaletteFile(Path("glass.png"));
  EXPECT_EQ(strip.colours, glass.colours);
  EXPECT_EQ(strip.alphas, glass.alphas);
  WritePaletteFile(glass, Path("glass.act"));
  // Entry 1 has alpha 0, the first wholly transparent entry; the 128 alpha of entry 0 is not kept.
  EXPECT_EQ(ReadPaletteFile(Path("glass.act")).transparentIndex, 1);

  // The counts are of colours whose alpha is not 255: 128 and 0 make 2. An .act keeps entry 1, so
  // only the 128 is lost.
  const std::pair<PaletteKind, std::string> dropped[] = {
      {PaletteKind::Gpl, ""},
      {PaletteKind::Image, ""},
      {PaletteKind::JascPal, "the alpha of 2 colours is dropped; a JASC palette holds no alpha"},
      {PaletteKind::RiffPal, "the alpha of 2 colours is dropped; a RIFF palette holds no alpha"},
      {PaletteKind::Hex, "the alpha of 2 colours is dropped; a .hex palette holds no alpha"},
      {PaletteKind::Act,
       "the alpha of 1 colour is dropped; an .act holds one transparent entry (1)"}};
  for (const auto& [kind, line] : dropped) EXPECT_EQ(DroppedAlpha(glass, kind), line);
  // Opaque colours lose nothing anywhere; an .act's transparent entry is alpha in a GIMP one.
  TPaletteFile opaque = glass;
  // With no alphas and no transparent entry, there is nothing for any kind to drop.
  opaque.alphas.clear();
  opaque.transparentIndex.reset();
  EXPECT_EQ(DroppedAlpha(opaque, PaletteKind::Hex), "");
  const TPaletteFile act = ReadPaletteBytes(Act(std::pair{3, 1}), "a.act");
  // The .act's transparent entry 1 becomes alpha 0, and the other entries become 255.
  EXPECT_EQ(ReadPaletteBytes(PaletteBytes(act, PaletteKind::Gpl), "a.gpl").alphas,
            (std::vector<uint8_t>{255, 0, 255}));
}

TEST_F(PaletteFiles, AnImageGivesItsPaletteOrItsDistinctColoursInReadingOrder) {
  TBitmap indexed;
  indexed.SetPixelFormat(pf8bit);
  indexed.SetWidth(2);
  indexed.SetHeight(1);
  indexed.SetPalette(CreatePalette(ActColours(5)));
  indexed.SaveToFile(Path("i.bmp"));
  SaveByName(indexed, nullptr, Path("i.png"), {});
  // The BMP writer keeps an 8-bit image's table of 256 entries.
  Colours bmp = ActColours(5);
  // Entries 5 to 255 are value-initialised to zero, which is the black padding the 8-bit BMP table
  // holds.
  bmp.resize(256);
  EXPECT_EQ(ReadPaletteFile(Path("i.bmp")).colours, bmp);
  EXPECT_EQ(ReadPaletteFile(Path("i.png")).colours, ActColours(5));

  TBitmap rgb;
  rgb.SetPixelFormat(pf24bit);
  rgb.SetWidth(3);
  rgb.SetHeight(2);
  // Red is the low byte of a colour here: 0x0000FF reads back as red, and 0x123456 as red 0x56,
  // green 0x34, blue 0x12.
  const TColor pixels[2][3] = {{0x0000FF, 0x00FF00, 0x0000FF}, {0x123456, 0x00FF00, 0xFF0000}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) rgb.Canvas().SetPixels(x, y, pixels[y][x]);
  // In reading order, row 0 gives red and green and its second red is skipped; row 1 adds
  // 0x123456, skips green again, and adds blue last.
  const Colours expected = {{255, 0, 0, 0}, {0, 255, 0, 0}, {0x56, 0x34, 0x12, 0}, {0, 0, 255, 0}};
  rgb.SaveToFile(Path("strip.bmp"));
  SaveByName(rgb, nullptr, Path("strip.png"), {});
  EXPECT_EQ(ReadPaletteFile(Path("strip.bmp")).colours, expected);
  // Content first: a PNG under a palette's name is still an image.
  fs::copy_file(Path("strip.png"), Path("strip.pal"));
  // The PNG bytes decide the kind even under a .pal name.
  EXPECT_EQ(ReadPaletteFile(Path("strip.pal")).colours, expected);
}

TEST_F(PaletteFiles, AnImageOfMoreThan256ColoursIsRefused) {
  TBitmap rgb;
  rgb.SetPixelFormat(pf24bit);
  rgb.SetWidth(300);
  rgb.SetHeight(1);
  // TColor(x) makes 300 distinct colours; the 257th distinct one is x = 256, which is the pixel
  // the message names.
  for (int x = 0; x < 300; ++x) rgb.Canvas().SetPixels(x, 0, TColor(x));
  SaveByName(rgb, nullptr, Path("many.png"), {});
  try {
    ReadPaletteFile(Path("many.png"));
    FAIL();
  } catch (const Exception& e) {
    // The message starts with the full path it was read from.
    EXPECT_EQ(std::string(e.what()), Path("many.png") + ": more than 256 colours (pixel 256, 0)");
  }
  // A missing file and a PNG signature followed by two stray bytes each throw Exception.
  EXPECT_THROW(ReadPaletteFile(Path("missing.gpl")), Exception);
  std::ofstream(Path("broken.png")) << "\x89PNG\r\n\x1a\nxx";
  EXPECT_THROW(ReadPaletteFile(Path("broken.png")), Exception);
}

}  // namespace
}  // namespace tinct
