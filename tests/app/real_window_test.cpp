// The window as a user meets it on a desktop: shown on an X server, the RGBA mage opened, its
// found ramps swapped and then swapped for a colour picked in the toolkit's own colour dialogue,
// and the "After" view's pixels read back from the screen, held against what tinct-cli writes.
#include <QColorDialog>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/qt_platform.h"
#include "app/window_controls.h"
#include "app_fixtures.h"
#include "palette/palette_file.h"
#include "png/image_file.h"
#include "recolour/ramp_finder.h"
#include "recolour/recolour_pass.h"
#include "scripted_platform.h"
#include "xvfb_display.h"

namespace tinct {
namespace {

const std::string kMage = TINCT_SOURCE_DIR "/examples/mage.png";

class RealWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!test::gNoDisplay.empty()) GTEST_SKIP() << test::gNoDisplay;
  }

  // tinct-cli's result for `swap` through the ramps the finder gives, as a palette file and a
  // layout.
  void CliResult(const std::string& swap, TLoadedFile& written) {
    TLoadedFile file;
    LoadByName(kMage, file);
    const TFoundRamps found = FindRamps(file.image, file.AlphaMask());
    WritePaletteFile(found.palette, dir.Path("found.gpl"));
    std::ofstream(dir.Path("found.txt")) << FormatRampLayout(found.layout);
    const std::string command = std::string(TINCT_CLI) + " recolour --palette " +
                                dir.Path("found.gpl") + " --ramps " + dir.Path("found.txt") +
                                " --swap '" + swap + "' " + kMage + " -o " + dir.Path("cli.png");
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    LoadByName(dir.Path("cli.png"), written);
  }

  // The "After" view as the X server shows it, against tinct-cli's opaque pixels (how a
  // translucent one is drawn is the view's business).
  void ExpectAfterViewShows(TfrmMain& form, TWindowControls& ui, const std::string& swap) {
    TLoadedFile cli;
    CliResult(swap, cli);
    const QPoint at = ui.imgAfter->mapTo(&form, QPoint(0, 0));
    const TBitmap* mask = cli.AlphaMask();
    const auto matches = [&](const QImage& image) {
      for (int y = 0; y < cli.image.Height(); ++y) {
        for (int x = 0; x < cli.image.Width(); ++x) {
          if (mask && mask->Image().Row(y)[x] != 0) continue;
          const QColor got = image.pixelColor(at.x() + x, at.y() + y);
          if (MakeColor(uint8_t(got.red()), uint8_t(got.green()), uint8_t(got.blue())) !=
              cli.image.Canvas().Pixels(x, y))
            return false;
        }
      }
      return true;
    };
    // The repaint reaches the server in its own time, later on a busy machine: look again for
    // up to ten seconds before comparing pixel by pixel.
    QImage shown;
    for (int tries = 0; tries < 100; ++tries) {
      QTest::qWait(100);
      shown = form.screen()->grabWindow(form.winId()).toImage();
      if (matches(shown)) break;
    }
    if (const char* shot = std::getenv("TINCT_WINDOW_SHOT"))
      shown.save(QString::fromLocal8Bit(shot) +
                 QString::fromStdString("-" + swap.substr(swap.find(':') + 1) + ".png"));
    const TBitmap* alpha = cli.AlphaMask();
    int compared = 0;
    for (int y = 0; y < cli.image.Height(); ++y) {
      for (int x = 0; x < cli.image.Width(); ++x) {
        if (alpha && alpha->Image().Row(y)[x] != 0) continue;  // 0: opaque
        const TColor want = cli.image.Canvas().Pixels(x, y);
        const QColor got = shown.pixelColor(at.x() + x, at.y() + y);
        ASSERT_EQ(MakeColor(uint8_t(got.red()), uint8_t(got.green()), uint8_t(got.blue())), want)
            << swap << " at " << x << "," << y;
        ++compared;
      }
    }
    EXPECT_GT(compared, 100);
  }

  TTempDir dir;
};

TEST_F(RealWindowTest, FoundRampsAndAColourFromTheDialogueShowAsTinctCliWritesThem) {
  TQtFileDialogs dialogs;
  TRecordedMessages messages;  // the closing messages are recorded, not waited on
  TQtEventDispatch events;
  TfrmMain form(TPlatform{dialogs, messages, events});
  dialogs.SetParent(&form);
  TWindowControls ui(form);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

  form.OpenFile(kMage);
  ASSERT_TRUE(messages.shown.empty());
  TLoadedFile mage;
  LoadByName(kMage, mage);
  const TFoundRamps found = FindRamps(mage.image, mage.AlphaMask());
  ASSERT_GE(found.layout.Count(), 2);

  ui.cmbBefore->setCurrentIndex(0);
  ui.cmbAfter->setCurrentIndex(1);
  QTest::mouseClick(ui.btnChange, Qt::LeftButton);
  ASSERT_EQ(messages.shown, std::vector<std::string>{kCompletedMessage});
  ExpectAfterViewShows(form, ui, found.layout.Ramp(0).key + ":" + found.layout.Ramp(1).key);

  // The colour dialogue is the toolkit's own, answered as a user would once it is up.
  bool answered = false;
  std::function<void()> answer = [&] {
    auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      QTimer::singleShot(50, answer);
      return;
    }
    dialog->setCurrentColor(QColor(0x20, 0xA0, 0x60));
    dialog->accept();
    answered = true;
  };
  QTimer::singleShot(50, answer);
  const int other = ui.cmbAfter->count() - 1;
  ui.cmbAfter->setCurrentIndex(other);
  emit ui.cmbAfter->activated(other);
  ASSERT_TRUE(answered);
  messages.shown.clear();
  QTest::mouseClick(ui.btnChange, Qt::LeftButton);
  ASSERT_EQ(messages.shown, std::vector<std::string>{kCompletedMessage});
  ExpectAfterViewShows(form, ui, found.layout.Ramp(0).key + ":#20a060");
}

}  // namespace
}  // namespace tinct
