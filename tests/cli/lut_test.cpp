// tinct-cli lut as a user runs it: the table and index map it writes, held against the files
// tinct-cli variants writes for the same sprite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "cli/open_file.h"
#include "image/canvas.h"
#include "image/pixel_rows.h"
#include "palette/palette_file.h"
#include "recolour/ramp.h"
#include "recolour/ramp_layout.h"
#include "tests/cli/variant_files.h"
#include "tests/recolour/fixtures.h"
#include "tests/support/cli_fixture.h"
#include "tests/support/corpus.h"

namespace tinct {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::Decoded;
using test::Rgba;
using test::Shown;
using test::WritePalettePng;

struct SpriteCase {
  const char* name;
  const char* file;
  const char* from;
  int from_index;
  int entries;                    // the palette's (the palette file's for a true-colour sprite)
  const char* corpus = nullptr;   // a file of the PNG suite, copied in as `file`
  int indexType = 0;              // the index map's colour type
  const char* palette = nullptr;  // --palette
  const char* ramps = nullptr;    // --ramps
  int rows = kRampCount;
};

// A true-colour PNG of 8-bit samples (colour type 2 or 6), unfiltered, with a tRNS when given.
void WriteTrueColourPng(const std::string& path, int width, int height, int colorType,
                        const Bytes& samples, const Bytes& trns = {}) {
  const size_t rowBytes = size_t(width) * (colorType == 6 ? 4 : 3);
  Bytes raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    raw.insert(raw.end(), samples.begin() + ptrdiff_t(y * rowBytes),
               samples.begin() + ptrdiff_t((y + 1) * rowBytes));
  }
  test::PngBuilder png;
  png.Header(width, height, 8, colorType);
  if (!trns.empty()) png.Chunk("tRNS", trns);
  png.ImageData(test::Deflate(raw)).End();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.bytes().data()),
             std::streamsize(png.bytes().size()));
}

// Entries 0-4 a five-shade red, 5-7 a three-shade blue, 8 the outline, 9 green, 10 the first
// red again.
const uint8_t kKeyPalette[][3] = {{60, 0, 0},      {110, 10, 10}, {160, 30, 30}, {210, 60, 60},
                                  {250, 120, 120}, {0, 0, 90},    {40, 40, 170}, {120, 120, 250},
                                  {0, 0, 0},       {20, 200, 20}, {60, 0, 0}};

void PrintTo(const SpriteCase& c, std::ostream* out) {
  *out << c.file << " from " << c.from;
}

class LutCli : public test::CliFixture, public ::testing::WithParamInterface<SpriteCase> {
 protected:
  void SetUp() override {
    CliFixture::SetUp();
    const std::vector<TPaletteEntry> distinct = test::DistinctPalette();
    TBitmap sprite;
    test::MakeIndexed8(sprite, 8, 6, distinct, test::SpriteIndices());
    sprite.SaveToFile(Path("opaque.bmp"));
    test::WriteAlphaSprite(Path("alpha.png"));

    // Sixteen entries at 4 bits: no ramp reaches into the palette, and black (which the pass
    // compares with the entries the palette does not have) is among them.
    std::vector<TPaletteEntry> sixteen(distinct.begin(), distinct.begin() + 16);
    sixteen[5] = {0, 0, 0, 0};
    std::vector<int> small;
    for (int i = 0; i < 35; ++i) small.push_back((i * 7) % 16);
    WritePalettePng(Path("small.png"), 7, 5, 4, sixteen, small, Bytes{255, 0, 255, 9});

    // Tests run from the project root.
    fs::copy_file("examples/hero.bmp", Path("hero.bmp"));
    for (const char* name : {"mage.png", "mage.gpl", "mage-ramps.txt"})
      fs::copy_file(fs::path("examples") / name, Path(name));

    // The hero in 24 bits, to be read through its own palette as a palette file.
    TLoadedFile hero;
    LoadAsOpenCommand(Path("hero.bmp"), hero);
    hero.image.SetPixelFormat(pf24bit);
    hero.image.SaveToFile(Path("hero24.bmp"));

    // RGB whose tRNS key is blue's second shade, where red's second and third shades land in the
    // swap red:blue: those pixels vanish in the blue variant. The palette file names the first
    // red twice; its pixels take the first.
    std::ofstream hex(Path("rgbkey.hex"));
    Bytes samples;
    for (const auto& c : kKeyPalette) {
      char line[16];
      std::snprintf(line, sizeof line, "%02X%02X%02X\n", c[0], c[1], c[2]);
      hex << line;
    }
    for (int p = 0; p < 30; ++p)
      samples.insert(samples.end(), kKeyPalette[p % 10], kKeyPalette[p % 10] + 3);
    WriteTrueColourPng(Path("rgbkey.png"), 6, 5, 2, samples, Bytes{0, 40, 0, 40, 0, 170});
    std::ofstream(Path("rgbkey.ramps")) << "red 0-4\nblue 5-7\noutline 8\n";
  }

  // The exit status; what reached stderr is kept in err_.
  int Status(const std::string& args) {
    const test::CliResult r = Run(args);
    err_ = r.err;
    return r.status;
  }

  std::string err_;
};

// The rule a shader relies on: the table's entry at a pixel's index, in the row of a colour, is
// the pixel as variants writes it in that colour; the row of the sprite's own colour is its
// palette as it stands.
TEST_P(LutCli, TableAtIndexIsEachVariantsPixel) {
  const SpriteCase& c = GetParam();
  const std::string input = Path(c.file);
  if (c.corpus) {
    TINCT_SKIP_WITHOUT_CORPUS();
    fs::copy_file(test::kCorpus / "pngsuite" / c.corpus, input);
  }
  std::string ramps;
  if (c.palette) ramps += " --palette " + Path(c.palette);
  if (c.ramps) ramps += " --ramps " + Path(c.ramps);
  const TRampLayout layout = c.ramps ? LoadRampLayout(Path(c.ramps)) : TRampLayout::BuiltIn();
  ASSERT_EQ(Status(std::string("lut --from ") + c.from + ramps + " " + input + " -o " +
                   Path("lut.png") + " --index " + Path("index.png")),
            0)
      << err_;
  ASSERT_EQ(
      Status(std::string("variants --from ") + c.from + ramps + " " + input + " -d " + Path("v")),
      0)
      << err_;

  const test::LibpngImage lut = Decoded(Path("lut.png"));
  const test::LibpngImage index = Decoded(Path("index.png"));
  ASSERT_EQ(lut.error, "");
  ASSERT_EQ(index.error, "");
  EXPECT_EQ(lut.colorType, 6);
  EXPECT_EQ(lut.bitDepth, 8);
  ASSERT_EQ(lut.width, c.entries);
  ASSERT_EQ(lut.height, c.rows);
  ASSERT_EQ(index.colorType, c.indexType);
  EXPECT_EQ(index.bitDepth, 8);
  const bool perPixel = c.indexType == 4;

  const Rgba original = Shown(input);
  ASSERT_EQ(index.width, original.width);
  ASSERT_EQ(index.height, original.height);
  const Bytes own(lut.rgba.begin() + ptrdiff_t(4 * c.from_index * lut.width),
                  lut.rgba.begin() + ptrdiff_t(4 * (c.from_index + 1) * lut.width));
  TLoadedFile file;
  LoadAsOpenCommand(input, file);
  // The sprite's palette, or the palette file's for a sprite read by colour.
  const bool byColour = c.palette && !file.image.Image().Indexed();
  const std::vector<TPaletteEntry> entries =
      byColour ? ReadPaletteFile(Path(c.palette)).colours
               : std::vector<TPaletteEntry>(file.image.Palette()->Entries().begin(),
                                            file.image.Palette()->Entries().end());

  for (int k = 0; k < c.rows; ++k) {
    const std::string variant = test::VariantFile(input, Path("v"), layout, k, c.from_index);
    SCOPED_TRACE(variant);
    const Rgba shown = Shown(variant);
    ASSERT_EQ(shown.pixels.size(), original.pixels.size());
    for (size_t p = 0; p < size_t(original.width * original.height); ++p) {
      const size_t entry = index.samples[perPixel ? 2 * p : p];
      ASSERT_LT(entry, size_t(lut.width));
      const size_t at = 4 * (size_t(k) * size_t(lut.width) + entry);
      // The alpha is the table's, or the index map's where the sprite's alpha is per pixel.
      const uint8_t alpha = perPixel ? index.samples[2 * p + 1] : lut.rgba[at + 3];
      // A wholly transparent pixel of a true-colour sprite, or of one whose alpha is per pixel,
      // shows no colour: it needs no entry, and variants leave it as it is.
      const bool shows = !(byColour || perPixel) || alpha != 0;
      for (size_t s = 0; s < 3 && shows; ++s)
        ASSERT_EQ(lut.rgba[at + s], shown.pixels[4 * p + s])
            << "row " << k << " pixel " << p << " sample " << s;
      if (perPixel) {
        ASSERT_EQ(lut.rgba[at + 3], 255) << "row " << k << " entry " << entry;
      }
      ASSERT_EQ(alpha, shown.pixels[4 * p + 3]) << "row " << k << " pixel " << p;
      // Of entries of one colour, the first (the table's rows could not tell them apart).
      if (k == 0 && byColour && shows) {
        const auto first = std::find_if(entries.begin(), entries.end(), [&](const auto& e) {
          return e.red == original.pixels[4 * p] && e.green == original.pixels[4 * p + 1] &&
                 e.blue == original.pixels[4 * p + 2];
        });
        ASSERT_EQ(entry, size_t(first - entries.begin())) << "pixel " << p;
      }
    }
  }

  // The table's comment names its rows, so that a viewer can list them.
  std::string rows = "Rows: ";
  for (const TRamp& r : layout.Ramps()) rows += (&r == &layout.Ramp(0) ? "" : ", ") + r.key;
  EXPECT_NE(test::Slurp(Path("lut.png")).find(rows), std::string::npos) << rows;
  // Entries no pixel uses are in the sprite's own row too.
  for (int i = 0; i < lut.width; ++i) {
    const TPaletteEntry& e = entries[size_t(i)];
    EXPECT_EQ(own[size_t(4 * i)], e.red) << i;
    EXPECT_EQ(own[size_t(4 * i + 1)], e.green) << i;
    EXPECT_EQ(own[size_t(4 * i + 2)], e.blue) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    PaletteSprites, LutCli,
    ::testing::Values(SpriteCase{"OpaqueBmp", "opaque.bmp", "red", 4, 256},
                      SpriteCase{"PngWithPaletteAlphas", "alpha.png", "red", 4, 256},
                      SpriteCase{"FourBitPngFromSkyBlue", "small.png", "sky-blue", 0, 16},
                      SpriteCase{"ExampleHero", "hero.bmp", "brown-hair", 11, 256},
                      // A palette whose tRNS gives one entry alpha 0, and 4-bit grey whose tRNS
                      // is a grey key.
                      SpriteCase{"PaletteKey", "key.png", "red", 4, 246, "tbbn3p08.png"},
                      SpriteCase{"GreyKey", "grey.png", "red", 4, 16, "tbbn0g04.png"},
                      // Grey with an alpha channel: each pixel's alpha is its own.
                      SpriteCase{"GreyAlpha", "ga.png", "grey", 10, 256, "basn4a08.png", 4},
                      // A palette image keeps its own colours whatever --palette says.
                      SpriteCase{"OwnPaletteOverPaletteFile", "hero.bmp", "brown-hair", 11, 256,
                                 nullptr, 0, "opaque.bmp"},
                      // True colour through a palette file: RGBA on a transparent ground of a
                      // colour in no entry, through ramps of six, four, three and three shades.
                      SpriteCase{"RgbaThroughLayout", "mage.png", "robe", 0, 18, nullptr, 4,
                                 "mage.gpl", "mage-ramps.txt", 4},
                      SpriteCase{"TrueColourBmp", "hero24.bmp", "brown-hair", 11, 256, nullptr, 0,
                                 "hero.bmp"},
                      SpriteCase{"RgbKey", "rgbkey.png", "red", 0, 11, nullptr, 0, "rgbkey.hex",
                                 "rgbkey.ramps", 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LutCli, AlphasFollowTheEntryAPixelEndsOn) {
  ASSERT_EQ(Status("lut --from red " + Path("alpha.png") + " -o " + Path("lut.png")), 0) << err_;
  EXPECT_FALSE(fs::exists(Path("index.png")));
  const test::LibpngImage lut = Decoded(Path("lut.png"));
  const auto alpha = [&](int row, int entry) {
    return lut.rgba[4 * size_t(row * lut.width + entry) + 3];
  };
  EXPECT_EQ(alpha(4, 0), 0);
  EXPECT_EQ(alpha(4, RampEntry(4, 3)), 128);
  EXPECT_EQ(alpha(0, RampEntry(4, 3)), 77);   // red shade 3 is sky-blue shade 3 there
  EXPECT_EQ(alpha(1, RampEntry(4, 3)), 255);  // and blue shade 3 here
  EXPECT_EQ(alpha(0, RampEntry(0, 3)), 77);   // sky-blue's own entries are left as they are
  EXPECT_EQ(alpha(7, 255), 255);
}

TEST_F(LutCli, ImagesWithoutAPaletteAndUsageErrorsWriteNothing) {
  TBitmap rgb;
  rgb.SetPixelFormat(pf24bit);
  rgb.SetWidth(3);
  rgb.SetHeight(2);
  rgb.SaveToFile(Path("rgb.bmp"));
  EXPECT_EQ(Status("lut --from red " + Path("rgb.bmp") + " -o " + Path("lut.png") + " --index " +
                   Path("index.png")),
            1);
  // Its ramps are found in it: one colour makes none.
  EXPECT_EQ(err_, Path("rgb.bmp") + ": no ramp red among the ramps found (none)\n");
  // Names the layout lacks may be ramps found in an image without a palette: the palette
  // sprite says it has no such colour.
  for (const char* from : {"robe", "pink"}) {
    EXPECT_EQ(Status("lut --from " + std::string(from) + " " + Path("opaque.bmp") + " -o " +
                     Path("lut.png")),
              1);
    EXPECT_NE(err_.find("not a colour: " + std::string(from)), std::string::npos) << err_;
  }

  const std::string sprite = Path("opaque.bmp");
  std::ofstream(Path("bad.ramps")) << "robe 2-7\nrobe 8\n";
  for (const std::string& args : {
           // The layout reaches past mage.gpl's colours.
           "lut --from robe --ramps " + Path("bad.ramps") + " " + sprite + " -o " + Path("lut.png"),
           "lut --from 0 --ramps " + Path("mage-ramps.txt") + " --palette " + Path("rgbkey.hex") +
               " " + Path("mage.png") + " -o " + Path("lut.png"),
           "lut --from red " + sprite + " -o " + Path("lut.bmp"),
           "lut --from red " + sprite + " -o " + Path("lut.png") + " --index " + Path("i.bmp"),
           "lut --from red " + sprite + " -o " + Path("lut.png") + " --index " + Path("lut.png"),
           "lut --from red " + Path("alpha.png") + " -o " + Path("alpha.png"),
           "lut --from red " + sprite,
       }) {
    SCOPED_TRACE(args);
    EXPECT_EQ(Status(args), 2);
  }
  EXPECT_FALSE(fs::exists(Path("lut.png")));
  EXPECT_FALSE(fs::exists(Path("index.png")));
  EXPECT_FALSE(fs::exists(Path("lut.bmp")));
}

// A pixel of a true-colour sprite has an index only when its colour is in the palette file;
// one that is wholly transparent shows no colour and needs none.
TEST_F(LutCli, ColoursInNoEntryAreListedAndNothingIsWritten) {
  std::ofstream(Path("two.hex")) << "102030\n405060\n";
  std::ofstream(Path("two.ramps")) << "a 0\nb 1\n";
  // Nine colours in no entry, two of them in five pixels each (listed by value), and the two
  // entries' own colours.
  const std::pair<uint32_t, int> counts[] = {
      {0x0A0A0A, 5}, {0x050505, 5}, {0xFF0000, 4}, {0x00FF00, 3}, {0x0000FF, 2}, {0x332211, 1},
      {0x112233, 1}, {0x030201, 1}, {0x010203, 1}, {0x102030, 4}, {0x405060, 5}};
  Bytes rgb;
  for (int n = 0; n < 32; ++n)
    for (const auto& [colour, count] : counts)
      if (n < count)
        rgb.insert(rgb.end(), {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)});
  ASSERT_EQ(rgb.size(), 3u * 32);
  WriteTrueColourPng(Path("many.png"), 8, 4, 2, rgb);

  // RGBA: a colour in no entry under alpha 0 passes, under alpha 1 it does not.
  const auto rgba = [](uint8_t hiddenAlpha) {
    return Bytes{0x10, 0x20, 0x30, 255, 0, 0, 0, 0, 0, 0, 0, hiddenAlpha, 0x40, 0x50, 0x60, 9};
  };
  WriteTrueColourPng(Path("hidden.png"), 2, 2, 6, rgba(0));
  WriteTrueColourPng(Path("shown.png"), 2, 2, 6, rgba(1));

  const std::string options =
      " --palette " + Path("two.hex") + " --ramps " + Path("two.ramps") + " --from a ";
  const std::pair<std::string, std::string> cases[] = {
      {"many.png",
       ": 9 colours are in no entry of " + Path("two.hex") +
           ": #050505 (5 pixels), #0A0A0A (5 pixels), #FF0000 (4 pixels), #00FF00 (3 pixels), "
           "#0000FF (2 pixels), #010203 (1 pixel), #030201 (1 pixel), #112233 (1 pixel), and 1 "
           "more\n"},
      {"shown.png", ": 1 colour is in no entry of " + Path("two.hex") + ": #000000 (1 pixel)\n"},
      {"hidden.png", ""}};
  for (const auto& [sprite, message] : cases) {
    SCOPED_TRACE(sprite);
    // The table alone is refused too: it would have no entry for such a pixel.
    for (const std::string& index : {std::string(), " --index " + Path("index.png")}) {
      const int status = Status("lut" + options + Path(sprite) + " -o " + Path("lut.png") + index);
      if (message.empty()) {
        EXPECT_EQ(status, 0) << err_;
        EXPECT_EQ(err_, "");
        continue;
      }
      EXPECT_EQ(status, 1);
      EXPECT_EQ(err_, Path(sprite) + message);
      EXPECT_FALSE(fs::exists(Path("lut.png")));
      EXPECT_FALSE(fs::exists(Path("index.png")));
    }
  }
  // The hidden pixels took entry 0, and their alpha.
  const test::LibpngImage index = Decoded(Path("index.png"));
  EXPECT_EQ(index.colorType, 4);
  EXPECT_EQ(index.samples, (Bytes{0, 255, 0, 0, 0, 0, 1, 9}));
}

}  // namespace
}  // namespace tinct
