// tinct-cli lut as a user runs it: the table and index map it writes, held against the files
// tinct-cli variants writes for the same sprite.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli/open_file.h"
#include "image/canvas.h"
#include "image/pixel_rows.h"
#include "recolour/ramp.h"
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
  int entries;                   // the palette's
  const char* corpus = nullptr;  // a file of the PNG suite, copied in as `file`
  int indexType = 0;             // the index map's colour type
};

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

    fs::copy_file("examples/hero.bmp", Path("hero.bmp"));  // tests run from the project root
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
  ASSERT_EQ(Status(std::string("lut --from ") + c.from + " " + input + " -o " + Path("lut.png") +
                   " --index " + Path("index.png")),
            0)
      << err_;
  ASSERT_EQ(Status(std::string("variants --from ") + c.from + " " + input + " -d " + Path("v")), 0)
      << err_;

  const test::LibpngImage lut = Decoded(Path("lut.png"));
  const test::LibpngImage index = Decoded(Path("index.png"));
  ASSERT_EQ(lut.error, "");
  ASSERT_EQ(index.error, "");
  EXPECT_EQ(lut.colorType, 6);
  EXPECT_EQ(lut.bitDepth, 8);
  ASSERT_EQ(lut.width, c.entries);
  ASSERT_EQ(lut.height, kRampCount);
  ASSERT_EQ(index.colorType, c.indexType);
  EXPECT_EQ(index.bitDepth, 8);
  const bool perPixel = c.indexType == 4;

  const Rgba original = Shown(input);
  ASSERT_EQ(index.width, original.width);
  ASSERT_EQ(index.height, original.height);
  const Bytes own(lut.rgba.begin() + ptrdiff_t(4 * c.from_index * lut.width),
                  lut.rgba.begin() + ptrdiff_t(4 * (c.from_index + 1) * lut.width));

  for (int k = 0; k < kRampCount; ++k) {
    const std::string variant = test::VariantFile(input, Path("v"), k, c.from_index);
    SCOPED_TRACE(variant);
    const Rgba shown = Shown(variant);
    ASSERT_EQ(shown.pixels.size(), original.pixels.size());
    for (size_t p = 0; p < size_t(original.width * original.height); ++p) {
      const size_t entry = index.samples[perPixel ? 2 * p : p];
      ASSERT_LT(entry, size_t(lut.width));
      const size_t at = 4 * (size_t(k) * size_t(lut.width) + entry);
      for (size_t s = 0; s < 3; ++s)
        ASSERT_EQ(lut.rgba[at + s], shown.pixels[4 * p + s])
            << "row " << k << " pixel " << p << " sample " << s;
      // The alpha is the table's, or the index map's where the sprite's alpha is per pixel.
      const uint8_t alpha = perPixel ? index.samples[2 * p + 1] : lut.rgba[at + 3];
      if (perPixel) {
        ASSERT_EQ(lut.rgba[at + 3], 255) << "row " << k << " entry " << entry;
      }
      ASSERT_EQ(alpha, shown.pixels[4 * p + 3]) << "row " << k << " pixel " << p;
    }
  }

  // Entries no pixel uses are in the sprite's own row too, with the file's alphas.
  TLoadedFile file;
  LoadAsOpenCommand(input, file);
  const auto entries = file.image.Palette()->Entries();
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
                      SpriteCase{"GreyAlpha", "ga.png", "grey", 10, 256, "basn4a08.png", 4}),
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
  EXPECT_NE(err_.find(Path("rgb.bmp") + ": the image has no palette"), std::string::npos) << err_;

  const std::string sprite = Path("opaque.bmp");
  for (const std::string& args : {
           "lut --from pink " + sprite + " -o " + Path("lut.png"),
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

}  // namespace
}  // namespace tinct
