#include "recolour/ramp_finder.h"

#include <gtest/gtest.h>

#include "image/exceptions.h"
#include "png/image_file.h"
#include "recolour/ramp_names.h"
#include "tests/support/ramp_finder_score.h"

namespace tinct {
namespace {

using test::FoundColours;

// The figures the finder is held to, over a fixed table of generated sprites: 95% of ramps found
// exactly and every ramp of a sprite exact on 80% of sprites, from RGBA and from an indexed copy
// whose palette is shuffled.
TEST(RampFinder, FindsTheRampsOfGeneratedSprites) {
  test::TFinderScore rgba, indexed;
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    const test::TRampSprite sprite = test::MakeRampSprite(seed);
    TBitmap image, mask;
    test::RgbaOfSprite(sprite, image, mask);
    rgba.Add(sprite, FindRamps(image, &mask));
    test::IndexedOfSprite(sprite, seed, image, mask);
    indexed.Add(sprite, FindRampsOnPalette(image, &mask));
  }
  for (const test::TFinderScore* s : {&rgba, &indexed}) {
    EXPECT_GE(s->RampShare(), 0.95) << s->exact << " of " << s->ramps;
    EXPECT_GE(s->SpriteShare(), 0.80) << s->allExact << " of " << s->sprites;
  }
}

TEST(RampFinder, PaletteOrderDoesNotMatter) {
  for (uint32_t seed : {3u, 17u, 42u}) {
    const test::TRampSprite sprite = test::MakeRampSprite(seed);
    TBitmap rgba, first, second, mask;
    test::RgbaOfSprite(sprite, rgba, mask);
    test::IndexedOfSprite(sprite, 1, first, mask);
    test::IndexedOfSprite(sprite, 2, second, mask);
    const TFoundRamps a = FindRamps(rgba, &mask), b = FindRamps(first, &mask),
                      c = FindRamps(second, &mask);
    EXPECT_EQ(FoundColours(a), FoundColours(b));
    EXPECT_EQ(FoundColours(a), FoundColours(c));
    EXPECT_EQ(a.layout.KeyList(), c.layout.KeyList());
    EXPECT_EQ(a.loose, c.loose);
  }
}

// On a palette image the ramps name the image's own entries, so that a swap keeps indices.
TEST(RampFinder, OnAPaletteImageNamesItsEntries) {
  const test::TRampSprite sprite = test::MakeRampSprite(7);
  TBitmap image, mask;
  test::IndexedOfSprite(sprite, 9, image, mask);
  const TFoundRamps found = FindRampsOnPalette(image, &mask);
  const std::span<const TPaletteEntry> entries = image.Palette()->Entries();
  ASSERT_EQ(found.palette.colours.size(), entries.size());
  const std::vector<std::vector<TColor>> ramps = FoundColours(found);
  ASSERT_EQ(ramps, FoundColours(FindRamps(image, &mask)));
  for (size_t k = 0; k < ramps.size(); ++k) {
    const TRamp& ramp = found.layout.Ramp(int(k));
    for (size_t i = 0; i < ramp.entries.size(); ++i) {
      const TPaletteEntry& e = entries[size_t(ramp.entries[i])];
      EXPECT_EQ(MakeColor(e.red, e.green, e.blue), ramps[k][i]);
    }
  }
}

// Hidden pixels show no colour, whatever colour they hold.
TEST(RampFinder, HiddenPixelsAreNotColours) {
  const test::TRampSprite sprite = test::MakeRampSprite(5);
  TBitmap image, mask;
  test::RgbaOfSprite(sprite, image, mask);  // hidden pixels hold black
  const TFoundRamps found = FindRamps(image, &mask);
  for (TColor c : found.loose) EXPECT_NE(c, clBlack);
  for (const auto& ramp : FoundColours(found)) {
    for (TColor c : ramp) EXPECT_NE(c, clBlack);
  }
  EXPECT_EQ(FoundColours(found).size(), sprite.ramps.size());
}

TEST(RampFinder, RefusesMoreColoursThanASpriteHas) {
  TBitmap image;
  image.SetPixelFormat(pf32bit);
  image.SetWidth(64);
  image.SetHeight(17);  // 1088 colours
  for (int y = 0; y < 17; ++y) {
    for (int x = 0; x < 64; ++x)
      WritePixel(image.MutableImage(), x, y, uint32_t(y * 64 + x) * 9973u & 0xFFFFFFu);
  }
  try {
    FindRamps(image);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("--ramps"), std::string::npos) << e.what();
  }
  image.SetHeight(16);  // 1024 colours: a ramp-less sprite, but one to look at
  EXPECT_NO_THROW(FindRamps(image));
}

// A real sprite (a dungeon demon, 0x72's public-domain tiles): its near-white highlight was
// taken for the lightest shade of its red skin, which has two shades of its own.
TEST(RampFinder, AHighlightBesideAStrongColourStaysLoose) {
  RegisterPngFormat();
  TLoadedFile demon;
  LoadByName(TINCT_FIXTURES_DIR "/sprites/big-demon-idle.png", demon);
  const TFoundRamps found = FindRamps(demon.image, demon.AlphaMask());
  UnregisterPngFormat();
  const std::vector<std::vector<TColor>> expected{
      {MakeColor(0x9f, 0x29, 0x4e), MakeColor(0xda, 0x4e, 0x38)}};
  EXPECT_EQ(FoundColours(found), expected);
  EXPECT_NE(std::find(found.loose.begin(), found.loose.end(), MakeColor(0xfd, 0xf7, 0xed)),
            found.loose.end());
}

TEST(RampFinder, NamesSayTheColour) {
  struct Case {
    TColor middle;
    const char* key;
    const char* caption;
  };
  const Case cases[] = {
      {MakeColor(200, 30, 40), "red", "赤"},     {MakeColor(40, 70, 200), "blue", "青"},
      {MakeColor(60, 160, 60), "green", "緑"},   {MakeColor(128, 128, 128), "grey", "灰色"},
      {MakeColor(235, 190, 160), "skin", "肌"},  {MakeColor(230, 200, 40), "yellow", "黄色"},
      {MakeColor(130, 50, 180), "purple", "紫"}, {MakeColor(120, 80, 50), "brown", "茶色"},
  };
  for (const Case& c : cases) {
    const TRampName name = NameRamp({c.middle});
    EXPECT_EQ(name.key, c.key) << std::hex << c.middle;
    EXPECT_EQ(name.caption, c.caption) << c.key;
  }
  std::vector<TRampName> names{{"red", "赤", 1}, {"grey", "灰色", 100}, {"red", "赤", 1}};
  NumberRepeatedNames(names);
  EXPECT_EQ(names[2].key, "red-2");
  EXPECT_EQ(names[2].caption, "赤2");
  EXPECT_EQ(names[0].key, "red");
}

}  // namespace
}  // namespace tinct
