// The recolouring pass run by the window: its views, result buffer, messages and re-entry.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/file_commands.h"
#include "app_fixtures.h"
#include "image/canvas.h"
#include "image/exceptions.h"
#include "image/pixel_rows.h"
#include "recolour/ramp.h"
#include "recolour/recolour_pass.h"
#include "scripted_platform.h"

namespace tinct {
namespace {

// Entry e of the sprite's palette: a colour no other entry has.
TPaletteEntry EntryColour(int e) {
  return {uint8_t(e), uint8_t(255 - e), uint8_t(e * 7), 0};
}

// A 26 x 3 sprite: row 0 walks the sky-blue ramp twice, row 1 the red ramp, row 2 holds
// entries outside every ramp.
std::unique_ptr<TBitmap> Sprite() {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf8bit);
  b->SetWidth(26);
  b->SetHeight(3);
  std::vector<TPaletteEntry> entries;
  for (int e = 0; e < 256; ++e) entries.push_back(EntryColour(e));
  b->SetPalette(CreatePalette(entries));
  for (int x = 0; x < 26; ++x) {
    b->ScanLine(0)[x] = uint8_t(RampEntry(0, x % 13));
    b->ScanLine(1)[x] = uint8_t(RampEntry(4, x % 13));
    b->ScanLine(2)[x] = uint8_t(x % 16);
  }
  return b;
}

class PassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.imgBefore->Picture().Bitmap().Assign(sprite.get());
    ui.cmbBefore->setCurrentIndex(0);  // sky blue
    ui.cmbAfter->setCurrentIndex(4);   // red
  }

  TScriptedWindow window;
  TfrmMain& form = *window.form;
  TWindowControls& ui = window.ui;
  std::unique_ptr<TBitmap> sprite = Sprite();
};

TEST_F(PassTest, CompletedPassFillsTheResultAndTheZoomedView) {
  ui.rgItem2->setChecked(true);  // four times
  ui.btnChange->click();

  ASSERT_EQ(window.messages.shown, std::vector<std::string>{kCompletedMessage});
  const TBitmap& result = *form.ResultBuffer();
  ASSERT_EQ(result.Width(), 26);
  for (int x = 0; x < 26; ++x) {
    EXPECT_EQ(result.Image().Row(0)[x], RampEntry(4, x % 13));  // sky blue became red
    EXPECT_EQ(result.Image().Row(1)[x], RampEntry(4, x % 13));
    EXPECT_EQ(result.Image().Row(2)[x], x % 16);
  }
  EXPECT_EQ(ui.imgAfter->Picture().Width(), 104);
  EXPECT_EQ(ui.imgAfter->Picture().Height(), 12);
  // On screen every result pixel is a 4 x 4 block of its colour.
  const QImage& shown = ui.imgAfter->Frame();
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 104; ++x) {
      const QRgb pixel = ReadPixel(result.Image(), x / 4, y / 4);  // 0x00RRGGBB
      ASSERT_EQ(shown.pixel(x, y), 0xFF000000 | pixel) << x << "," << y;
    }
  EXPECT_EQ(ui.lbl->text(), "78/318");
  EXPECT_EQ(ui.pBar->maximum(), 318);
  EXPECT_TRUE(ui.Panel_Wait->isHidden());
  EXPECT_TRUE(ui.lbl->isHidden());
  // The "Before" view is untouched.
  EXPECT_EQ(ui.imgBefore->Picture().Bitmap().Image().Row(0)[0], RampEntry(0, 0));
}

TEST_F(PassTest, StopDuringTheFirstPixelKeepsTheOldResult) {
  auto previous = MakeIndexedBitmap(10, 2);
  form.ResultBuffer()->Assign(previous.get());
  form.ShowZoomed(*form.ResultBuffer(), 1);
  const TBitmapImage* shownBefore = &ui.imgAfter->Picture().Bitmap().Image();
  window.events.onCall = [&](int call) {
    if (call == 1) emit ui.lblStop->clicked();
  };
  ui.btnChange->click();
  EXPECT_EQ(window.messages.shown, std::vector<std::string>{kStoppedMessage});
  EXPECT_EQ(window.events.calls, 1);
  EXPECT_EQ(&form.ResultBuffer()->Image(), &previous->Image());  // still the very same image
  EXPECT_EQ(&ui.imgAfter->Picture().Bitmap().Image(), shownBefore);
  EXPECT_EQ(form.PaletteTable()[20], EntryColour(20));  // the snapshot stays
  EXPECT_TRUE(ui.Panel_Wait->isHidden());
}

TEST_F(PassTest, ASelectionChangedMidPassCountsFromTheNextComparison) {
  // 13 comparisons a pixel: after the first pixel the target becomes green.
  window.events.onCall = [&](int call) {
    if (call == 13) ui.cmbAfter->setCurrentIndex(8);
  };
  ui.btnChange->click();
  const TBitmap& result = *form.ResultBuffer();
  EXPECT_EQ(result.Image().Row(0)[0], RampEntry(4, 0));
  for (int x = 1; x < 26; ++x) EXPECT_EQ(result.Image().Row(0)[x], RampEntry(8, x % 13)) << x;
}

TEST_F(PassTest, CommandsReachedDuringAPassWorkOnWhatWasThereBefore) {
  TTempDir dir;
  MakeIndexedBitmap(5, 5)->SaveToFile(dir.Path("other.bmp"));
  window.dialogs.answers = {dir.Path("other.bmp")};
  auto previous = MakeIndexedBitmap(10, 2);
  form.ResultBuffer()->Assign(previous.get());
  window.events.onCall = [&](int call) {
    if (call != 1) return;
    ui.btnChange->click();  // a second convert: nothing
    ui.btnBefore->click();  // opens another image into "Before"
    EXPECT_EQ(ui.imgBefore->Picture().Width(), 5);
    ui.btnAtoB->click();  // the old result into "Before"
    EXPECT_EQ(ui.imgBefore->Picture().Width(), 10);
    ui.rgItem1->setChecked(true);  // the old result, twice as large
    EXPECT_EQ(ui.imgAfter->Picture().Width(), 20);
  };
  ui.btnChange->click();
  EXPECT_EQ(window.messages.shown, std::vector<std::string>{kCompletedMessage});
  EXPECT_EQ(window.events.calls, 26 * 3 * 13);
  // The pass went on with the image it started on.
  ASSERT_EQ(form.ResultBuffer()->Width(), 26);
  EXPECT_EQ(form.ResultBuffer()->Image().Row(0)[0], RampEntry(4, 0));
  EXPECT_EQ(ui.imgAfter->Picture().Width(), 52);
  EXPECT_EQ(ui.imgBefore->Picture().Width(), 10);
}

TEST_F(PassTest, ClosingDuringAPassStopsItFirst) {
  bool openWhenAsked = false;
  window.events.onCall = [&](int call) {
    if (call != 5) return;
    form.close();
    openWhenAsked = form.ResultBuffer() != nullptr;
  };
  ui.btnChange->click();
  EXPECT_TRUE(openWhenAsked);
  EXPECT_EQ(window.events.calls, 5);
  EXPECT_TRUE(window.messages.shown.empty());
  EXPECT_EQ(form.ResultBuffer(), nullptr);  // released once the pass had ended
}

TEST_F(PassTest, CopyBackChainsSwaps) {
  ui.btnChange->click();
  ui.btnAtoB->click();
  ui.cmbBefore->setCurrentIndex(4);
  ui.cmbAfter->setCurrentIndex(8);
  ui.btnChange->click();
  const TBitmap& result = *form.ResultBuffer();
  for (int x = 0; x < 26; ++x) {
    EXPECT_EQ(result.Image().Row(0)[x], RampEntry(8, x % 13));
    EXPECT_EQ(result.Image().Row(1)[x], RampEntry(8, x % 13));
  }
  EXPECT_EQ(window.messages.shown.size(), 2u);
}

// A completed pass that changed no pixel says so under the completed message.
TEST_F(PassTest, APassThatChangedNothingSaysNoPixelShowedTheSourceColour) {
  const std::string swappedText = kCompletedMessage;
  const std::string nothingText = swappedText + "\n" + kNothingSwappedLine;
  // A true-colour image without a palette: its black pixels equal every shade of the empty
  // table, and are written black again.
  TBitmap trueColour;
  trueColour.SetPixelFormat(pf24bit);
  trueColour.SetWidth(4);
  trueColour.SetHeight(2);
  trueColour.Canvas().SetPixels(1, 1, clBlack);
  struct Case {
    const char* what;
    const TBitmap* image;
    int source, target;
    const std::string& message;
  };
  const Case cases[] = {
      {"sky blue to red", sprite.get(), 0, 4, swappedText},
      {"orange, which the sprite does not show", sprite.get(), 5, 4, nothingText},
      {"sky blue onto itself", sprite.get(), 0, 0, swappedText},
      {"a true-colour image", &trueColour, 0, 4, nothingText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.imgBefore->Picture().Bitmap().Assign(c.image);
    ui.cmbBefore->setCurrentIndex(c.source);
    ui.cmbAfter->setCurrentIndex(c.target);
    window.messages.shown.clear();
    ui.btnChange->click();
    EXPECT_EQ(window.messages.shown, std::vector<std::string>{c.message});
    EXPECT_EQ(form.ResultBuffer()->Width(), c.image->Width());
  }
}

TEST_F(PassTest, TheCommandLineGivesTheWindowsPixels) {
  TTempDir dir;
  sprite->SaveToFile(dir.Path("sprite.bmp"));
  window.dialogs.answers = {dir.Path("sprite.bmp"), dir.Path("window.bmp")};
  ui.btnBefore->click();
  ui.btnChange->click();  // sky blue to red
  ui.btnAtoB->click();
  ui.cmbBefore->setCurrentIndex(4);
  ui.cmbAfter->setCurrentIndex(11);
  ui.btnChange->click();  // red to brown hair
  ui.btnSave->click();

  const std::string cli = std::string(TINCT_CLI) + " recolour --swap sky-blue:red --swap 4:茶髪 " +
                          dir.Path("sprite.bmp") + " -o " + dir.Path("cli.bmp");
  ASSERT_EQ(std::system(cli.c_str()), 0);
  TBitmap fromWindow, fromCli;
  fromWindow.LoadFromFile(dir.Path("window.bmp"));
  fromCli.LoadFromFile(dir.Path("cli.bmp"));
  ASSERT_EQ(fromCli.Width(), 26);
  EXPECT_EQ(fromCli.Image().pixels, fromWindow.Image().pixels);
  EXPECT_EQ(fromCli.Image().Row(1)[3], RampEntry(11, 3));
}

TEST(SnapshotTest, APaletteFillsItsEntriesAndNoPaletteLeavesTheTable) {
  TScriptedWindow window;
  TfrmMain& form = *window.form;
  TBitmap small;
  small.SetPixelFormat(pf8bit);
  const std::vector<TPaletteEntry> two{EntryColour(1), EntryColour(2)};
  small.SetPalette(CreatePalette(two));
  form.SnapshotPaletteTable(*Sprite());
  form.SnapshotPaletteTable(small);  // two entries: the rest keep the sprite's
  EXPECT_EQ(form.PaletteTable()[1], EntryColour(2));
  EXPECT_EQ(form.PaletteTable()[200], EntryColour(200));
  TBitmap direct;
  direct.SetPixelFormat(pf24bit);
  form.SnapshotPaletteTable(direct);
  EXPECT_EQ(form.PaletteTable()[0], EntryColour(1));
}

TEST(ResultViewTest, ZoomAndCopyBackBeforeAnyConversion) {
  TScriptedWindow window;
  TfrmMain& form = *window.form;
  TWindowControls& ui = window.ui;
  ui.imgBefore->Picture().Bitmap().Assign(Sprite().get());
  ui.rgItem2->setChecked(true);
  EXPECT_EQ(form.ZoomFactor(), 4);
  EXPECT_EQ(ui.imgAfter->Picture().Width(), 0);
  ui.btnAtoB->click();
  EXPECT_TRUE(ui.imgBefore->Picture().Bitmap().Empty());
  EXPECT_TRUE(window.messages.shown.empty());
}

// The one message a completed pass gives, with or without its line about nothing swapped.
bool OnlyCompleted(const std::vector<std::string>& shown) {
  return shown.size() == 1 && shown[0].rfind(kCompletedMessage, 0) == 0;
}

// 2100 x 2100 shown four times enlarged passes the pixel-store limit.
std::unique_ptr<TBitmap> TooLargeToZoom() {
  auto big = std::make_unique<TBitmap>();
  big->SetPixelFormat(pf8bit);
  big->SetWidth(2100);
  big->SetHeight(2100);
  return big;
}

// A refused zoom is reported; the buttons go back to the zoom the view still shows, and the
// next conversion shows its result at that zoom without a word about resources.
TEST(ResultViewTest, ARefusedZoomLeavesTheButtonsOnTheZoomShown) {
  TScriptedWindow window;
  window.events.due = false;
  TfrmMain& form = *window.form;
  TWindowControls& ui = window.ui;
  ui.imgBefore->Picture().Bitmap().Assign(TooLargeToZoom().get());
  ui.btnChange->click();
  ASSERT_TRUE(OnlyCompleted(window.messages.shown));
  window.messages.shown.clear();
  ui.rgItem2->setChecked(true);
  EXPECT_EQ(window.messages.shown, std::vector<std::string>{msg::kOutOfResources});
  EXPECT_EQ(form.ZoomFactor(), 1);
  EXPECT_TRUE(ui.rgItem0->isChecked());
  EXPECT_EQ(ui.rgItems->checkedId(), 0);
  EXPECT_EQ(ui.imgAfter->Picture().Width(), 2100);
  window.messages.shown.clear();
  // From 2 too, back to 2.
  ui.rgItem1->setChecked(true);
  ASSERT_EQ(ui.imgAfter->Picture().Width(), 4200);
  ui.rgItem2->setChecked(true);
  EXPECT_EQ(window.messages.shown, std::vector<std::string>{msg::kOutOfResources});
  EXPECT_EQ(form.ZoomFactor(), 2);
  EXPECT_TRUE(ui.rgItem1->isChecked());
  EXPECT_EQ(ui.imgAfter->Picture().Width(), 4200);
  window.messages.shown.clear();
  ui.btnChange->click();
  EXPECT_TRUE(OnlyCompleted(window.messages.shown)) << window.messages.shown.size();
  EXPECT_EQ(ui.imgAfter->Picture().Width(), 4200);
}

// A result too large for the zoom chosen for an earlier, smaller one is shown at its own size,
// with the buttons following, instead of failing the conversion.
TEST(ResultViewTest, AResultTooLargeForTheZoomIsShownAtItsOwnSize) {
  TScriptedWindow window;
  window.events.due = false;
  TfrmMain& form = *window.form;
  TWindowControls& ui = window.ui;
  ui.imgBefore->Picture().Bitmap().Assign(Sprite().get());
  ui.rgItem2->setChecked(true);
  ui.btnChange->click();
  ASSERT_EQ(ui.imgAfter->Picture().Width(), 26 * 4);
  window.messages.shown.clear();
  ui.imgBefore->Picture().Bitmap().Assign(TooLargeToZoom().get());
  ui.btnChange->click();
  EXPECT_TRUE(OnlyCompleted(window.messages.shown)) << window.messages.shown.size();
  EXPECT_EQ(form.ResultBuffer()->Width(), 2100);
  EXPECT_EQ(ui.imgAfter->Picture().Width(), 2100);
  EXPECT_EQ(form.ZoomFactor(), 1);
  EXPECT_TRUE(ui.rgItem0->isChecked());
}

// With no picture open, 変換 says a file must be opened first and does nothing else: no pass,
// no wait panel, no result, and the save command still has nothing to save.
TEST(PassWithoutPictureTest, ConvertAsksForAFileFirst) {
  TScriptedWindow window;
  TfrmMain& form = *window.form;
  TWindowControls& ui = window.ui;
  ui.btnChange->click();
  EXPECT_EQ(window.messages.shown, std::vector<std::string>{kNothingToConvert});
  EXPECT_EQ(window.events.calls, 0);
  EXPECT_TRUE(ui.Panel_Wait->isHidden());
  EXPECT_TRUE(form.ResultBuffer()->Empty());
  for (const TPaletteEntry& entry : form.PaletteTable()) EXPECT_EQ(entry, TPaletteEntry{});
  window.messages.shown.clear();
  ui.btnSave->click();
  EXPECT_EQ(window.messages.shown, std::vector<std::string>{kNothingToSave});
}

}  // namespace
}  // namespace tinct
