// The window on sprites without a palette and no layout given: the ramps found in each, a colour
// of one's own from the colour dialogue as the target, and the result held against tinct-cli.
#include <gtest/gtest.h>

#include <fstream>

#include "app/ramp_colours.h"
#include "app_fixtures.h"
#include "image/canvas.h"
#include "palette/palette_file.h"
#include "png/image_file.h"
#include "recolour/ramp.h"
#include "recolour/ramp_finder.h"
#include "recolour/recolour_pass.h"
#include "scripted_platform.h"
#include "tests/support/cli_fixture.h"

namespace tinct {
namespace {

const std::string kMage = TINCT_SOURCE_DIR "/examples/mage.png";
const std::string kHero = TINCT_SOURCE_DIR "/examples/hero.bmp";

QColor Swatch(const QComboBox& list, int index) {
  return list.itemIcon(index).pixmap(16, 16).toImage().pixelColor(8, 8);
}

class FoundRampsTest : public testing::Test {
 protected:
  // What tinct-cli writes for `swap` on `input` through the ramps the finder gives, handed to it
  // as a palette file and a layout.
  void CliResult(const std::string& input, const std::string& swap, TBitmap& result) {
    TLoadedFile file;
    LoadByName(input, file);
    const TFoundRamps found = FindRamps(file.image, file.AlphaMask());
    WritePaletteFile(found.palette, dir.Path("found.gpl"));
    std::ofstream(dir.Path("found.txt")) << FormatRampLayout(found.layout);
    const std::string out = dir.Path("cli.png");
    const std::string command = std::string(TINCT_CLI) + " recolour --palette " +
                                dir.Path("found.gpl") + " --ramps " + dir.Path("found.txt") +
                                " --swap '" + swap + "' " + input + " -o " + out;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    TLoadedFile written;
    LoadByName(out, written);
    result.Assign(&written.image);
  }

  void ExpectSamePixels(TBitmap& a, TBitmap& b) {
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        ASSERT_EQ(a.Canvas().Pixels(x, y), b.Canvas().Pixels(x, y)) << x << "," << y;
  }

  TTempDir dir;
  TScriptedWindow window;
  TWindowControls& ui = window.ui;
};

// The RGBA mage lists its found ramps (caption and middle shade) in both lists; a ramp swapped
// for another, and then for a colour chosen in the dialogue, gives what tinct-cli writes.
TEST_F(FoundRampsTest, AnRgbaSpriteListsItsFoundRampsAndSwapsAsTheCommandLine) {
  window.form->OpenFile(kMage);
  ASSERT_TRUE(window.messages.shown.empty());
  TLoadedFile mage;
  LoadByName(kMage, mage);
  const TFoundRamps found = FindRamps(mage.image, mage.AlphaMask());
  ASSERT_GE(found.layout.Count(), 2);
  for (QComboBox* list : {ui.cmbBefore, ui.cmbAfter}) {
    ASSERT_EQ(list->count(), found.layout.Count() + (list == ui.cmbAfter ? 1 : 0));
    for (int k = 0; k < found.layout.Count(); ++k) {
      const TRamp& ramp = found.layout.Ramp(k);
      EXPECT_EQ(list->itemText(k).toStdString(), ramp.caption);
      const TPaletteEntry& middle =
          found.palette.colours[size_t(ramp.entries[ramp.entries.size() / 2])];
      EXPECT_EQ(Swatch(*list, k), QColor(middle.red, middle.green, middle.blue));
    }
  }

  ui.cmbBefore->setCurrentIndex(0);
  ui.cmbAfter->setCurrentIndex(1);
  ui.btnChange->click();
  EXPECT_EQ(window.messages.shown, std::vector<std::string>{kCompletedMessage});
  TBitmap expected;
  CliResult(kMage, found.layout.Ramp(0).key + ":" + found.layout.Ramp(1).key, expected);
  ExpectSamePixels(*window.form->ResultBuffer(), expected);

  // The colour dialogue: cancelled before any colour is chosen, the pick goes back; a colour
  // chosen is the target, with its swatch, until another is chosen.
  const int other = ui.cmbAfter->count() - 1;
  window.dialogs.colours = {std::nullopt, MakeColor(0x20, 0xA0, 0x60), std::nullopt};
  ui.cmbAfter->setCurrentIndex(other);
  emit ui.cmbAfter->activated(other);
  EXPECT_EQ(ui.cmbAfter->currentIndex(), 1);
  ui.cmbAfter->setCurrentIndex(other);
  emit ui.cmbAfter->activated(other);
  ASSERT_EQ(ui.cmbAfter->currentIndex(), other);
  EXPECT_EQ(Swatch(*ui.cmbAfter, other), QColor(0x20, 0xA0, 0x60));
  emit ui.cmbAfter->activated(other);  // cancelled: the colour stays
  EXPECT_EQ(Swatch(*ui.cmbAfter, other), QColor(0x20, 0xA0, 0x60));
  EXPECT_EQ(window.dialogs.coloursAsked.back(), MakeColor(0x20, 0xA0, 0x60));
  EXPECT_EQ(ui.cmbAfter->itemText(other).toStdString(), kOtherColourCaption);

  window.messages.shown.clear();
  ui.btnChange->click();
  EXPECT_EQ(window.messages.shown, std::vector<std::string>{kCompletedMessage});
  CliResult(kMage, found.layout.Ramp(0).key + ":#20a060", expected);
  ExpectSamePixels(*window.form->ResultBuffer(), expected);
}

// A palette image in the built-in layout lists the built-in colours again after a sprite with
// found ramps; an image without a palette in which no ramp is found says so as it opens, and is
// never compared with the palette of the image opened before it.
TEST_F(FoundRampsTest, EachImageSwapsThroughItsOwnRampsOnly) {
  window.form->OpenFile(kMage);
  window.form->OpenFile(kHero);
  for (QComboBox* list : {ui.cmbBefore, ui.cmbAfter}) {
    ASSERT_EQ(list->count(), kRampCount + (list == ui.cmbAfter ? 1 : 0));
    for (int k = 0; k < kRampCount; ++k) {
      const TRampColour& colour = kRampColours[size_t(k)];
      EXPECT_EQ(list->itemText(k).toStdString(), colour.caption);
      EXPECT_EQ(Swatch(*list, k), QColor(colour.red, colour.green, colour.blue));
    }
  }
  EXPECT_TRUE(window.messages.shown.empty());

  // Every pixel shows shade 6 of the hero's red (ramp 4): through the hero's palette the swap
  // red -> sky-blue would change them all.
  TLoadedFile hero;
  LoadByName(kHero, hero);
  const TPaletteEntry red = hero.image.Palette()->Entries()[size_t(RampEntry(4, 6))];
  TBitmap flat;
  flat.SetPixelFormat(pf24bit);
  flat.SetWidth(4);
  flat.SetHeight(4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      flat.Canvas().SetPixels(x, y, MakeColor(red.red, red.green, red.blue));
  flat.SaveToFile(dir.Path("flat.bmp"));
  ui.btnChange->click();  // the hero itself, with its palette in the table
  window.messages.shown.clear();
  window.form->OpenFile(dir.Path("flat.bmp"));
  EXPECT_EQ(window.messages.shown, std::vector<std::string>{kNoRampsFound});
  EXPECT_EQ(ui.cmbBefore->count(), 0);
  EXPECT_EQ(ui.cmbAfter->count(), 1);
  window.messages.shown.clear();
  ui.btnChange->click();
  EXPECT_EQ(window.messages.shown,
            std::vector<std::string>{std::string(kCompletedMessage) + "\n" + kNothingSwappedLine});
  ExpectSamePixels(*window.form->ResultBuffer(), flat);
}

}  // namespace
}  // namespace tinct
