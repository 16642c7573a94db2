// tinct-cli variants as a user runs it, and the sheet it lays out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "cli/open_file.h"
#include "cli/variant_sheet.h"
#include "image/canvas.h"
#include "image/exceptions.h"
#include "image/pixel_rows.h"
#include "recolour/ramp.h"
#include "recolour/ramp_layout.h"
#include "tests/png/png_written.h"
#include "tests/recolour/fixtures.h"
#include "tests/support/cli_fixture.h"
#include "tests/support/corpus.h"

namespace tinct {
namespace {

namespace fs = std::filesystem;
using test::DistinctPalette;
using test::MakeIndexed8;

// As the row decoders give colours: 0x00RRGGBB.
uint32_t At(const TBitmap& b, int x, int y) {
  return ReadPixel(b.Image(), x, y);
}

TEST(SheetZoom, SmallestOfOneTwoFourThatReachesSixtyFourPixels) {
  const std::pair<int, int> cases[] = {{0, 4},  {1, 4},  {16, 4}, {17, 4}, {31, 4},
                                       {32, 2}, {63, 2}, {64, 1}, {300, 1}};
  for (auto [height, zoom] : cases) EXPECT_EQ(SheetZoom(height), zoom) << height;
}

// Thirteen 3 x 2 tiles whose six pixels differ from tile to tile; tile 0 shows white, black
// and every grey of the gap's first choices, tile 1 magenta, the transparent colour's first.
class Sheet : public ::testing::Test {
 protected:
  static constexpr int kWidth = 3, kHeight = 2;

  void SetUp() override {
    for (int k = 0; k < kRampCount; ++k) {
      TBitmap& tile = tiles_[size_t(k)];
      tile.SetPixelFormat(pf24bit);
      tile.SetWidth(kWidth);
      tile.SetHeight(kHeight);
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          tile.Canvas().SetPixels(x, y,
                                  MakeColor(uint8_t(10 + 15 * k), uint8_t(40 * x), uint8_t(y)));
    }
    for (int i = 0; i < 6; ++i) {
      const uint8_t level = uint8_t(51 * i);
      tiles_[0].Canvas().SetPixels(i % kWidth, i / kWidth, MakeColor(level, level, level));
    }
    tiles_[1].Canvas().SetPixels(0, 0, MakeColor(255, 0, 255));
  }

  std::set<uint32_t> Shown(const std::vector<bool>& transparent) const {
    std::set<uint32_t> shown;
    for (const TBitmap& tile : tiles_)
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          if (transparent.empty() || !transparent[size_t(y * kWidth + x)])
            shown.insert(At(tile, x, y));
    return shown;
  }

  // Where tile k's pixel (x, y) begins on a sheet of this zoom.
  static std::pair<int, int> Origin(int k, int x, int y, int zoom) {
    return {kSheetGap + (k % kSheetColumns) * (kWidth * zoom + kSheetGap) + x * zoom,
            kSheetGap + (k / kSheetColumns) * (kHeight * zoom + kSheetGap) + y * zoom};
  }

  std::array<TBitmap, kRampCount> tiles_;
};

TEST_F(Sheet, TilesInListOrderEnlargedBetweenGapsOfAColourNoTileShows) {
  TBitmap sheet;
  ComposeSheet(tiles_, {}, 2, sheet);
  ASSERT_EQ(sheet.Width(), kSheetColumns * kWidth * 2 + (kSheetColumns + 1) * kSheetGap);
  ASSERT_EQ(sheet.Height(), 3 * kHeight * 2 + 4 * kSheetGap);
  EXPECT_EQ(sheet.PixelFormat(), pf24bit);
  EXPECT_FALSE(sheet.Transparent());

  const uint32_t gap = At(sheet, 0, 0);
  EXPECT_EQ(Shown({}).count(gap), 0u);
  std::vector<bool> inTile(size_t(sheet.Width() * sheet.Height()));
  for (int k = 0; k < kRampCount; ++k)
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const auto [sx, sy] = Origin(k, x, y, 2);
        for (int d = 0; d < 4; ++d) {
          ASSERT_EQ(At(sheet, sx + d % 2, sy + d / 2), At(tiles_[size_t(k)], x, y))
              << "tile " << k << " pixel " << x << "," << y;
          inTile[size_t((sy + d / 2) * sheet.Width() + sx + d % 2)] = true;
        }
      }
  // Gaps, margins and the two empty places of the last row.
  for (int y = 0; y < sheet.Height(); ++y)
    for (int x = 0; x < sheet.Width(); ++x)
      if (!inTile[size_t(y * sheet.Width() + x)]) {
        ASSERT_EQ(At(sheet, x, y), gap) << x << "," << y;
      }
}

TEST_F(Sheet, TheOriginalsTransparentPixelsAreTransparentInEveryTile) {
  // Pixel (1, 0) shows nothing; the magenta at (0, 0) of tile 1 stays visible.
  const std::vector<bool> transparent = {false, true, false, false, false, true};
  TBitmap sheet;
  ComposeSheet(tiles_, transparent, 1, sheet);
  ASSERT_TRUE(sheet.Transparent());
  const uint32_t key = sheet.ResolveColor(sheet.TransparentColor());
  const uint32_t gap = At(sheet, 0, 0);
  EXPECT_NE(key, gap);
  EXPECT_EQ(Shown(transparent).count(key), 0u);
  for (int k = 0; k < kRampCount; ++k)
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const auto [sx, sy] = Origin(k, x, y, 1);
        const bool hidden = transparent[size_t(y * kWidth + x)];
        EXPECT_EQ(At(sheet, sx, sy), hidden ? key : At(tiles_[size_t(k)], x, y))
            << "tile " << k << " pixel " << x << "," << y;
      }
}

TEST_F(Sheet, TilesOfDifferentSizesAndOversizedSheetsAreRefused) {
  TBitmap sheet;
  tiles_[3].SetWidth(4);
  EXPECT_THROW(ComposeSheet(tiles_, {}, 1, sheet), Exception);
  EXPECT_TRUE(sheet.Empty());
  for (TBitmap& tile : tiles_) {
    tile.Assign(nullptr);
    tile.SetPixelFormat(pf1bit);
    tile.SetWidth(4000);
    tile.SetHeight(500);
  }
  // 80012 x 6008 pixels of 24 bits: more than a pixel store may hold.
  EXPECT_THROW(ComposeSheet(tiles_, {}, 4, sheet), EOutOfResources);
  EXPECT_TRUE(sheet.Empty());
}

TEST(TransparentPixels, TheTransparentColourAndAWhollyTransparentAlpha) {
  std::vector<TPaletteEntry> palette = DistinctPalette();
  palette[5] = palette[3];
  TBitmap image;
  MakeIndexed8(image, 4, 1, palette, std::vector<int>{3, 4, 5, 6});
  TBitmap noMask;
  EXPECT_EQ(TransparentPixels(image, noMask), std::vector<bool>(4, false));

  // By colour, as the picture is drawn: entry 5 shows entry 3's colour.
  image.SetTransparentColor(PaletteIndexColor(3));
  image.SetTransparent(true);
  EXPECT_EQ(TransparentPixels(image, noMask), (std::vector<bool>{true, false, true, false}));

  image.SetTransparent(false);
  TBitmap mask;
  MakeIndexed8(mask, 4, 1, DistinctPalette(), std::vector<int>{0, 254, 255, 255});
  EXPECT_EQ(TransparentPixels(image, mask), (std::vector<bool>{false, false, true, true}));
}

TEST(TransparentPixels, OfPngFilesLoadedAsTheOpenCommandLoadsThem) {
  TINCT_SKIP_WITHOUT_CORPUS();
  struct Case {
    const char* file;
    bool cornerTransparent;
  };
  // Colour keys at 8 and 16 bits, a palette entry of alpha 0, an alpha channel (its first column
  // wholly transparent); and an opaque file.
  const Case cases[] = {{"tbrn2c08", true},
                        {"tbbn2c16", true},
                        {"tbbn3p08", true},
                        {"basn6a08", true},
                        {"basn3p08", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TLoadedFile file;
    LoadAsOpenCommand((test::kCorpus / "pngsuite" / c.file).string() + ".png", file);
    const TBitmap& image = file.image;
    const TBitmap noMask;
    const std::vector<bool> transparent =
        TransparentPixels(image, file.AlphaMask() ? *file.AlphaMask() : noMask);
    ASSERT_EQ(transparent.size(), size_t(image.Width() * image.Height()));
    EXPECT_EQ(transparent[0], c.cornerTransparent);
    // The middle of each test picture shows something.
    EXPECT_FALSE(transparent[size_t(image.Height() / 2 * image.Width() + image.Width() / 2)]);
  }
}

class VariantsCli : public test::CliFixture {
 protected:
  void SetUp() override {
    CliFixture::SetUp();
    // An 8 x 6 sprite drawn in the red ramp, with pixels outside every ramp.
    std::vector<int> indices;
    for (int i = 0; i < 48; ++i) indices.push_back(i % 4 ? RampEntry(4, i % 13) : i % 16);
    TBitmap sprite;
    MakeIndexed8(sprite, 8, 6, DistinctPalette(), indices);
    sprite.SaveToFile(Path("hero.bmp"));
  }

  // The exit status; what reached stderr is kept in err_.
  int Status(const std::string& args) {
    const test::CliResult r = Run(args);
    err_ = r.err;
    return r.status;
  }

  std::string err_;
};

// With the built-in layout and with one of the sprite's own whose ramps have different lengths:
// one file per other ramp, each what recolour writes with the same layout, and a sheet of every
// ramp in the layout's order, the original in the place of its own.
TEST_F(VariantsCli, EachVariantIsWhatRecolourWritesAndTheSheetShowsThemAll) {
  struct Case {
    const char* name;
    const char* layout;  // a layout file's text; none for the built-in layout
    const char* from;
    int fromIndex;
    int columns, rows;  // of the sheet
  };
  const Case cases[] = {
      {"built-in", nullptr, "red", 4, 5, 3},
      {"own", "red 赤 80-92\ndark 0-3  # four shades\npale 200,180,160,140,120\none 7\n", "赤", 0,
       4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string ramps;
    if (c.layout) {
      std::ofstream(Path("own.ramps")) << c.layout;
      ramps = " --ramps " + Path("own.ramps");
    }
    const TRampLayout layout =
        c.layout ? ParseRampLayout(c.layout, "own.ramps") : TRampLayout::BuiltIn();
    fs::remove_all(dir_ / "v");
    ASSERT_EQ(Status("variants --from " + std::string(c.from) + ramps + " " + Path("hero.bmp") +
                     " -d " + Path("v") + " --sheet " + Path("v/sheet.BMP")),
              0)
        << err_;
    std::vector<TBitmap> tiles(size_t(layout.Count()));
    tiles[size_t(c.fromIndex)].LoadFromFile(Path("hero.bmp"));
    for (int k = 0; k < layout.Count(); ++k) {
      if (k == c.fromIndex) continue;
      const std::string& key = layout.Ramp(k).key;
      SCOPED_TRACE(key);
      ASSERT_EQ(Status("recolour --swap " + std::string(c.from) + ":" + key + ramps + " " +
                       Path("hero.bmp") + " -o " + Path("r.bmp")),
                0);
      const std::string variant = Path("v/hero-" + key + ".bmp");
      EXPECT_EQ(test::Slurp(variant), test::Slurp(Path("r.bmp")));
      tiles[size_t(k)].LoadFromFile(variant);
    }
    // The variants and the sheet.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "v"), fs::directory_iterator()),
              layout.Count());

    // Six pixels high: four times enlarged by default.
    TBitmap sheet, expected;
    sheet.LoadFromFile(Path("v/sheet.BMP"));
    ComposeSheet(tiles, {}, 4, expected);
    ASSERT_EQ(sheet.Width(), c.columns * 32 + (c.columns + 1) * kSheetGap);
    ASSERT_EQ(sheet.Height(), c.rows * 24 + (c.rows + 1) * kSheetGap);
    EXPECT_EQ(sheet.Image().pixels, expected.Image().pixels);
  }

  ASSERT_EQ(Status("variants --from 4 --zoom 1 " + Path("hero.bmp") + " -d " + Path("v") +
                   " --sheet " + Path("small.bmp")),
            0)
      << err_;
  TBitmap sheet;
  sheet.LoadFromFile(Path("small.bmp"));
  EXPECT_EQ(sheet.Width(), 5 * 8 + 6 * kSheetGap);
}

// A PNG input gives PNG variants, each what recolour writes, and a PNG sheet whose pixels are
// transparent where the input's are, read back by libpng and by our reader.
TEST_F(VariantsCli, APngInputGivesPngVariantsAndASheetThatKeepsTransparency) {
  TINCT_SKIP_WITHOUT_CORPUS();
  fs::copy_file(test::kCorpus / "pngsuite" / "tbbn3p08.png", Path("t.png"));
  ASSERT_EQ(Status("variants --from red --zoom 1 " + Path("t.png") + " -d " + Path("v") +
                   " --sheet " + Path("sheet.png")),
            0)
      << err_;
  for (const char* key : {"sky-blue", "blonde-hair"}) {
    ASSERT_EQ(Status("recolour --swap red:" + std::string(key) + " " + Path("t.png") + " -o " +
                     Path("r.png")),
              0);
    EXPECT_EQ(test::Slurp(Path("v/t-" + std::string(key) + ".png")), test::Slurp(Path("r.png")));
  }

  TLoadedFile original, sheet;
  LoadAsOpenCommand(Path("t.png"), original);
  LoadAsOpenCommand(Path("sheet.png"), sheet);
  const std::vector<bool> hidden = TransparentPixels(original.image, TBitmap());
  const std::string bytes = test::Slurp(Path("sheet.png"));
  const test::LibpngImage libpng = test::DecodeWithLibpng(test::Bytes(bytes.begin(), bytes.end()));
  ASSERT_EQ(libpng.error, "");
  ASSERT_TRUE(sheet.image.Transparent());
  const uint32_t key = sheet.image.ResolveColor(sheet.image.TransparentColor());
  const int width = original.image.Width(), height = original.image.Height();
  int transparent = 0;
  for (int k = 0; k < kRampCount; ++k)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int sx = kSheetGap + (k % kSheetColumns) * (width + kSheetGap) + x;
        const int sy = kSheetGap + (k / kSheetColumns) * (height + kSheetGap) + y;
        const bool clear = hidden[size_t(y * width + x)];
        transparent += clear;
        ASSERT_EQ(libpng.rgba[4 * size_t(sy * libpng.width + sx) + 3], clear ? 0 : 255)
            << "tile " << k << " pixel " << x << "," << y;
        ASSERT_EQ(At(sheet.image, sx, sy) == key, clear) << "tile " << k << " " << x << "," << y;
      }
  EXPECT_GT(transparent, 0);
}

TEST_F(VariantsCli, ABadInputReportsItsErrorAndUsageErrorsWriteNothing) {
  std::ofstream(Path("bad.bmp")) << "not a bitmap at all";
  EXPECT_EQ(Status("variants --from red " + Path("bad.bmp") + " -d " + Path("v")), 1);
  EXPECT_NE(err_.find(Path("bad.bmp") + ": ビットマップイメージが不正です"), std::string::npos)
      << err_;
  EXPECT_EQ(Status("variants --from red " + Path("missing.bmp") + " -d " + Path("v")), 1);
  EXPECT_NE(err_.find("は開けません"), std::string::npos) << err_;

  const std::string hero = Path("hero.bmp");
  // A colour the layout lacks may be a ramp found in an image without a palette: the palette
  // image says it has no such colour.
  EXPECT_EQ(Status("variants --from pink " + hero + " -d " + Path("v")), 1);
  EXPECT_NE(err_.find("not a colour: pink"), std::string::npos) << err_;
  fs::remove_all(Path("v"));
  for (const std::string& args : {
           "variants " + hero + " -d " + Path("v"),
           "variants --from red " + hero,
           "variants --from red --zoom 3 " + hero + " -d " + Path("v"),
           "variants --from red " + hero + " -d " + Path("v") + " --sheet " + Path("s.gif"),
           "variants --from red " + hero + " -d " + Path("v") + " --sheet " + hero,
           "variants --from red " + hero + " -d " + Path("v") + " --sheet " +
               Path("v/../v/hero-blue.bmp"),
       }) {
    EXPECT_EQ(Status(args), 2) << args;
  }
  EXPECT_FALSE(fs::exists(Path("v")));
  EXPECT_FALSE(fs::exists(Path("s.gif")));
}

}  // namespace
}  // namespace tinct
