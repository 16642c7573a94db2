/*
 * Checks the main window driven by scripted services: its designed start-up state, the colour
 * lists and their replacement, centring, the wait panel's layout and drawing, the handler guard
 * and closing. Each test builds its own TScriptedWindow, sets the dialogue answers before
 * clicking, then reads back what the dialogues were asked and which messages were shown. The
 * window's widgets are reached through TWindowControls rather than by searching the form.
 */
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/handler_guard.h"
#include "image/exceptions.h"
#include "recolour/ramp.h"
#include "scripted_platform.h"

namespace tinct {
namespace {

// Draws the item's icon at 16x16 and reads its middle pixel, so an item without a swatch reads as
// fully transparent (alpha 0).
QColor SwatchColour(const QComboBox& list, int index) {
  return list.itemIcon(index).pixmap(16, 16).toImage().pixelColor(8, 8);
}

TEST(StartUpTest, WindowIsReadyAsDesigned) {
  TScriptedWindow window;
  TfrmMain& form = *window.form;
  TWindowControls& ui = window.ui;

  EXPECT_EQ(form.windowTitle(), "Tinct");
  EXPECT_EQ(form.minimumSize(), QSize(672, 331));
  EXPECT_EQ(form.maximumSize(), QSize(672, 331));
  const Qt::WindowFlags flags = form.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
  EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  const QList<QSize> iconSizes = form.windowIcon().availableSizes();
  EXPECT_TRUE(iconSizes.contains(QSize(32, 32)));
  EXPECT_TRUE(iconSizes.contains(QSize(16, 16)));

  for (QComboBox* list : {ui.cmbBefore, ui.cmbAfter}) {
    SCOPED_TRACE(list->objectName().toStdString());
    // "After" ends with the item that opens the colour dialogue, with no swatch yet.
    if (list == ui.cmbAfter) {
      // Index kRampCount, one past the last ramp, is the extra item that opens the colour
      // dialogue.
      ASSERT_EQ(list->count(), kRampCount + 1);
      EXPECT_EQ(list->itemText(kRampCount).toStdString(), kOtherColourCaption);
      EXPECT_EQ(SwatchColour(*list, kRampCount).alpha(), 0);
    } else {
      ASSERT_EQ(list->count(), kRampCount);
    }
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(list->currentText(), "空色");
    EXPECT_EQ(SwatchColour(*list, list->currentIndex()), QColor(32, 115, 238));
    EXPECT_FALSE(list->isEditable());
    EXPECT_EQ(list->maxVisibleItems(), 8);
    for (int k = 0; k < kRampCount; ++k) {
      const TRampColour& colour = kRampColours[size_t(k)];
      EXPECT_EQ(list->itemText(k).toStdString(), colour.caption);
      EXPECT_EQ(SwatchColour(*list, k), QColor(colour.red, colour.green, colour.blue));
    }
  }

  EXPECT_EQ(form.ZoomFactor(), 1);
  ASSERT_NE(form.ResultBuffer(), nullptr);
  EXPECT_TRUE(form.ResultBuffer()->Empty());
  // Before any image is loaded, every palette entry still equals a default-constructed entry.
  for (const TPaletteEntry& entry : form.PaletteTable()) EXPECT_EQ(entry, TPaletteEntry{});
  EXPECT_TRUE(ui.rgItem0->isChecked());
  EXPECT_EQ(ui.rgItems->checkedId(), 0);
  EXPECT_TRUE(ui.Panel_Wait->isHidden());
  EXPECT_TRUE(ui.lbl->isHidden());
  EXPECT_TRUE(window.messages.shown.empty());
}

// The lists are filled from one list of items, for a layout with other ramps than the built-in
// thirteen; item k is what the pass reads as colour k.
TEST(ColourListsTest, OtherItemsReplaceTheBuiltInOnesInBothLists) {
  TScriptedWindow window;
  TWindowControls& ui = window.ui;
  // Moving off item 0 first shows that replacing the items resets the selection, as checked below.
  ui.cmbBefore->setCurrentIndex(5);
  const std::vector<TColourItem> items = {
      {"skin", 240, 200, 160}, {"鎧", 90, 90, 110}, {"x", 0, 0, 0}};
  window.form->SetColourItems(items);
  for (QComboBox* list : {ui.cmbBefore, ui.cmbAfter}) {
    SCOPED_TRACE(list->objectName().toStdString());
    // "After" gets the three given items plus its trailing colour-dialogue item: 4 against 3.
    ASSERT_EQ(list->count(), list == ui.cmbAfter ? 4 : 3);
    EXPECT_EQ(list->currentIndex(), 0);
    for (int k = 0; k < 3; ++k) {
      const TColourItem& item = items[size_t(k)];
      EXPECT_EQ(list->itemText(k).toStdString(), item.caption);
      EXPECT_EQ(SwatchColour(*list, k), QColor(item.red, item.green, item.blue));
    }
  }
  // Source and target colours are the lists' indices: "Before" stays at 0, "After" now reads 2.
  ui.cmbAfter->setCurrentIndex(2);
  EXPECT_EQ(window.form->SourceColour(), 0);
  EXPECT_EQ(window.form->TargetColour(), 2);
}

// Without a window manager the frame is the client area; the middle of what is placed is the
// middle of the desktop either way.
TEST(StartUpTest, TheWindowsFrameIsCentredOnTheDesktop) {
  TScriptedWindow window;
  window.form->CentreOnDesktop();
  window.form->show();
  const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
  // Only the centre is compared, since the frame's size depends on whether a window manager adds
  // borders.
  EXPECT_EQ(window.form->frameGeometry().center(), desktop.center());
}

TEST(WaitPanelTest, CoversTheClientAreaWithTheIllustrationBetweenItsStrips) {
  TScriptedWindow window;
  TfrmMain& form = *window.form;
  TWindowControls& ui = window.ui;
  EXPECT_EQ(ui.Panel_Wait->geometry(), form.rect());
  EXPECT_EQ(ui.imgWait->Picture().Width(), 400);
  EXPECT_EQ(ui.imgWait->Picture().Height(), 300);

  ui.Panel_Wait->show();
  // The three strips stack to fill the 331-pixel client height: 290 + 16 + 25.
  EXPECT_EQ(ui.imgWait->geometry(), QRect(0, 0, 672, 290));
  EXPECT_EQ(ui.lblStop->geometry(), QRect(0, 290, 672, 16));
  EXPECT_EQ(ui.pBar->geometry(), QRect(0, 306, 672, 25));

  // The illustration is drawn whole, shrunk in proportion to the height left.
  EXPECT_EQ(ui.imgWait->PlacedRect(), QRect(143, 0, 386, 290));

  ui.lbl->show();
  EXPECT_EQ(ui.lbl->geometry(), QRect(0, 0, 672, 21));
  EXPECT_EQ(ui.imgWait->geometry(), QRect(0, 21, 672, 269));
  // The 21-pixel label leaves 269 rows, so 400x300 scales to width 400*269/300 = 358 (truncated)
  // and sits at (672-358)/2 = 157; without it, 400*290/300 = 386 at 143.
  EXPECT_EQ(ui.imgWait->PlacedRect(), QRect(157, 0, 358, 269));

  ui.lbl->hide();
  // Hiding the label gives its 21 rows back to the illustration.
  EXPECT_EQ(ui.imgWait->geometry(), QRect(0, 0, 672, 290));
}

TEST(WaitPanelTest, IllustrationIsDrawnCentredInColour) {
  TScriptedWindow window;
  TWindowControls& ui = window.ui;
  ui.Panel_Wait->show();
  ASSERT_EQ(ui.imgWait->geometry(), QRect(0, 0, 672, 290));
  const QImage shown = ui.Panel_Wait->grab().toImage();
  // Left and right of the 400-pixel picture only the panel's white shows.
  EXPECT_EQ(shown.pixelColor(10, 145), QColor(Qt::white));
  EXPECT_EQ(shown.pixelColor(661, 145), QColor(Qt::white));
  int coloured = 0;
  // Samples 50 points, 8 pixels apart, across the middle row from 136 to 535; a point counts as
  // coloured when red and green, or green and blue, differ by more than 40, so a grey rendering
  // would fail.
  for (int x = 136; x < 536; x += 8) {
    const QColor c = shown.pixelColor(x, 145);
    if (std::abs(c.red() - c.green()) > 40 || std::abs(c.green() - c.blue()) > 40) ++coloured;
  }
  EXPECT_GT(coloured, 10);
}

TEST(HandlerGuardTest, AnyEscapingExceptionBecomesOneMessage) {
  TRecordedMessages messages;
  RunHandler(messages, [] { throw EFOpenError("ファイル x は開けません"); });
  RunHandler(messages, [] { throw std::runtime_error("plain failure"); });
  // A thrown value that is no exception class still yields a message, checked only to be
  // non-empty.
  RunHandler(messages, [] { throw 42; });
  // A handler that returns normally shows nothing, which is why three messages are expected from
  // four runs.
  RunHandler(messages, [] {});
  ASSERT_EQ(messages.shown.size(), 3u);
  EXPECT_EQ(messages.shown[0], "ファイル x は開けません");
  EXPECT_EQ(messages.shown[1], "plain failure");
  EXPECT_FALSE(messages.shown[2].empty());
}

TEST(HandlerGuardTest, TheWindowCarriesOnAfterAFailedCommand) {
  TScriptedWindow window;
  // The first click loads a missing file and fails with one message; the second is cancelled
  // silently, and being asked at all shows the failure left the button working.
  window.dialogs.answers = {"/nonexistent/a.bmp", std::nullopt};
  window.ui.btnBefore->click();
  window.ui.btnBefore->click();
  EXPECT_EQ(window.dialogs.asked.size(), 2u);
  EXPECT_EQ(window.messages.shown.size(), 1u);
}

enum class CloseBy { Button, Frame };

class CloseTest : public testing::TestWithParam<CloseBy> {};

TEST_P(CloseTest, ReleasesTheResultBufferAndHidesTheWindow) {
  TScriptedWindow window;
  window.form->show();
  // The same checks run for the close button and for closing through the frame, via the parameter.
  if (GetParam() == CloseBy::Button)
    window.ui.btnClose->click();
  else
    window.form->close();
  EXPECT_FALSE(window.form->isVisible());
  EXPECT_EQ(window.form->ResultBuffer(), nullptr);
  EXPECT_TRUE(window.messages.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseTest, testing::Values(CloseBy::Button, CloseBy::Frame));

TEST(CloseTest, ClosingTheWindowEndsTheEventLoopWithStatusZero) {
  TScriptedWindow window;
  window.form->show();
  // The zero-delay click fires only once exec has started the loop, so closing must end that loop
  // itself.
  QTimer::singleShot(0, window.ui.btnClose, &QPushButton::click);
  QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });  // never hang the suite
  // exec returns what exit was given: 0 from the window's close, 1 from the fallback timer.
  EXPECT_EQ(QApplication::exec(), 0);
}

}  // namespace
}  // namespace tinct
