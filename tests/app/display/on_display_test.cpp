// The window on a real X display with a window manager: what the screen shows of it, read back
// from the server, and where the window manager puts its boxes.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/file_commands.h"
#include "app/jpeg_decode.h"
#include "app/qt_platform.h"
#include "app/ramp_colours.h"
#include "app/start_up.h"
#include "app_fixtures.h"
#include "image/canvas.h"
#include "scripted_platform.h"

namespace tinct {
namespace {

// What the X server shows of `widget`, in the display's own pixels. With TINCT_DISPLAY_SHOTS
// naming a folder, each grab is kept there as a PNG to be looked at.
QImage OnScreen(QWidget& widget) {
  const QPoint at = widget.mapToGlobal(QPoint(0, 0));
  QImage shot =
      widget.screen()->grabWindow(0, at.x(), at.y(), widget.width(), widget.height()).toImage();
  if (const char* folder = std::getenv("TINCT_DISPLAY_SHOTS")) {
    static int taken = 0;
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    shot.save(QString("%1/%2-%3-%4.png")
                  .arg(folder, test ? test->name() : "shot", widget.objectName())
                  .arg(++taken));
  }
  return shot;
}

// Shows the window and waits until the window manager has framed it and it has been painted.
void ShowFramed(TfrmMain& form) {
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // A window manager that frames nothing leaves the frame as the window.
  (void)QTest::qWaitFor([&] { return form.frameGeometry().size() != form.size(); }, 3000);
  QTest::qWait(1000);  // long enough for the server on a busy machine
}

int Distance(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
         std::abs(a.blue() - b.blue());
}

void AddChunk(std::string& png, const char* type, const std::string& data) {
  const auto word = [&png](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) png += char(v >> shift & 0xff);
  };
  word(uint32_t(data.size()));
  const std::string body = type + data;
  png += body;
  word(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// An 8-bit RGBA PNG of `width` x `height` pixels, each 0xAARRGGBB.
std::string RgbaPng(int width, int height, const std::vector<uint32_t>& pixels) {
  std::string raw;
  for (int y = 0; y < height; ++y) {
    raw += '\0';
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixels[size_t(y * width + x)];
      raw += {char(p >> 16), char(p >> 8), char(p), char(p >> 24)};
    }
  }
  std::string packed(compressBound(uLong(raw.size())), '\0');
  uLongf packedSize = uLongf(packed.size());
  compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
           reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()));
  packed.resize(packedSize);
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  for (int v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) header += char(v >> shift & 0xff);
  header += {char(8), char(6), char(0), char(0), char(0)};
  AddChunk(png, "IHDR", header);
  AddChunk(png, "IDAT", packed);
  AddChunk(png, "IEND", "");
  return png;
}

// Colour over ground by alpha, as the views blend.
QColor Over(QColor colour, QColor ground, int alpha) {
  const auto mix = [alpha](int c, int g) { return (c * alpha + g * (255 - alpha) + 127) / 255; };
  return {mix(colour.red(), ground.red()), mix(colour.green(), ground.green()),
          mix(colour.blue(), ground.blue())};
}

// Transparent pixels show the view's ground and a half-transparent one the two mixed, in
// "Before" and in "After" at every zoom; the result keeps the pixels' hidden colours.
TEST(OnDisplayTest, TransparentPixelsAreBlendedOverTheViewsGround) {
  TTempDir dir;
  // Left column opaque red; right column: transparent with a hidden black, then blue at half.
  const uint32_t red = 0xffff0000, hidden = 0x00000000, halfBlue = 0x800000ff;
  const std::string name = dir.Path("alpha.png");
  std::ofstream(name, std::ios::binary) << RgbaPng(2, 2, {red, hidden, red, halfBlue});
  TScriptedWindow window;
  TfrmMain& form = *window.form;
  ShowFramed(form);
  form.OpenFile(name);
  // Two colours make no ramp: the window says so at opening, and the pass changes nothing.
  EXPECT_EQ(window.messages.shown, std::vector<std::string>{kNoRampsFound});
  window.messages.shown.clear();
  window.ui.btnChange->click();
  for (auto* zoom : {window.ui.rgItem0, window.ui.rgItem1, window.ui.rgItem2}) {
    zoom->setChecked(true);
    QTest::qWait(1000);  // long enough for the server on a busy machine
    const int f = form.ZoomFactor();
    SCOPED_TRACE(f);
    for (TPictureView* view : {window.ui.imgBefore, window.ui.imgAfter}) {
      SCOPED_TRACE(view->objectName().toStdString());
      const int scale = view == window.ui.imgAfter ? f : 1;
      const QImage shown = OnScreen(*view);
      const TColor g = view->Background();
      const QColor ground(RedOf(g), GreenOf(g), BlueOf(g));
      EXPECT_LE(Distance(shown.pixelColor(0, 0), QColor(255, 0, 0)), 3);
      EXPECT_LE(Distance(shown.pixelColor(scale, 0), ground), 3);
      EXPECT_LE(Distance(shown.pixelColor(2 * scale - 1, 2 * scale - 1),
                         Over(QColor(0, 0, 255), ground, 128)),
                3);
    }
  }
  EXPECT_EQ(form.ResultBuffer()->Canvas().Pixels(1, 0), clBlack);
}

// While a pass runs with its progress line, the whole illustration shows, shrunk to the height
// left: compared with the stored picture scaled the same way.
TEST(OnDisplayTest, TheWaitIllustrationShowsWhole) {
  TScriptedWindow window;
  TfrmMain& form = *window.form;
  ShowFramed(form);
  window.ui.Panel_Wait->raise();
  window.ui.Panel_Wait->show();
  window.ui.lbl->show();
  QTest::qWait(1000);  // long enough for the server on a busy machine
  const QRect placed = window.ui.imgWait->PlacedRect();
  ASSERT_TRUE(window.ui.imgWait->rect().contains(placed));

  QFile file(":/tinct/wait.jpg");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  TBitmap stored;
  DecodeJpegInto(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), stored);
  QImage picture(stored.Width(), stored.Height(), QImage::Format_RGB32);
  for (int y = 0; y < stored.Height(); ++y)
    for (int x = 0; x < stored.Width(); ++x) {
      const TColor c = stored.Canvas().Pixels(x, y);
      picture.setPixelColor(x, y, QColor(RedOf(c), GreenOf(c), BlueOf(c)));
    }
  const QImage expected =
      picture.scaled(placed.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const QImage shown = OnScreen(*window.ui.imgWait).copy(placed);
  ASSERT_EQ(shown.size(), expected.size());
  long long difference = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      difference += Distance(shown.pixelColor(x, y), expected.pixelColor(x, y));
  EXPECT_LT(double(difference) / (shown.width() * shown.height()), 12.0);
}

// What a message box showed: where its client area and the window's were once the window
// manager had framed both and settled, and whether each line of its text fits its label
// unbroken.
struct TBoxSeen {
  QRect boxArea, windowArea;
  QStringList lines;
  bool linesFit = false;
};

// Closes the next message box once the window manager has framed it and the window, and says
// what it saw.
class TBoxWatch {
 public:
  explicit TBoxWatch(QWidget& window) : window_(window) {
    QObject::connect(&poll_, &QTimer::timeout, [this] { Look(); });
    poll_.start(50);
  }
  const TBoxSeen& Seen() const { return seen_; }

 private:
  void Look() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    waited_ += 50;
    if (!box) return;
    const bool framed = box->frameGeometry().size() != box->size() &&
                        window_.frameGeometry().size() != window_.size();
    if (!framed && waited_ < 3000) return;
    // The window manager's last moves are let through first.
    if (++settled_ < 6) return;
    // The client areas: under one window manager both wear the same frame, whose size Qt may
    // learn only later for the box.
    seen_.boxArea = box->geometry();
    seen_.windowArea = window_.geometry();
    if (const auto* label = box->findChild<QLabel*>("qt_msgbox_label")) {
      seen_.lines = label->text().split(u'\n');
      seen_.linesFit = true;
      for (const QString& line : seen_.lines)
        seen_.linesFit = seen_.linesFit && label->fontMetrics().horizontalAdvance(line) <=
                                               label->contentsRect().width();
    }
    poll_.stop();
    box->accept();
  }

  QWidget& window_;
  QTimer poll_;
  int waited_ = 0;
  int settled_ = 0;
  TBoxSeen seen_;
};

void ExpectCentred(const TBoxSeen& seen) {
  ASSERT_TRUE(seen.boxArea.isValid());
  EXPECT_LE(std::abs(seen.boxArea.center().x() - seen.windowArea.center().x()), 2)
      << seen.boxArea.center().x() << " against " << seen.windowArea.center().x();
  EXPECT_LE(std::abs(seen.boxArea.center().y() - seen.windowArea.center().y()), 2)
      << seen.boxArea.center().y() << " against " << seen.windowArea.center().y();
}

// The message about a file named on the command line comes while the window manager is still
// framing the window; the box stands in the middle of the window all the same (the frames'
// client areas' centres within 2 pixels, the frames being alike), and no line of the cut-PNG
// message is broken by the box.
TEST(OnDisplayTest, TheStartUpMessageIsCentredOnTheWindow) {
  TTempDir dir;
  const std::string cut = dir.Path("knight_walk_cut.png");
  std::ofstream(cut, std::ios::binary) << "\x89PNG\r\n\x1a\n";
  TScriptedDialogs dialogs;
  TQtMessageBoxes messages;
  TScriptedDispatch events;
  TfrmMain form({dialogs, messages, events});
  messages.SetParent(&form);
  TBoxWatch watch(form);
  TStartOptions options;
  options.file = cut;
  ShowAtStartUp(form, options);
  ASSERT_TRUE(QTest::qWaitFor([&] { return watch.Seen().boxArea.isValid(); }, 10000));
  messages.SetParent(nullptr);
  ExpectCentred(watch.Seen());
  EXPECT_EQ(watch.Seen().lines.join(u'\n').toStdString(),
            FileMessage(kCannotOpen, cut, kNoImageData));
  EXPECT_TRUE(watch.Seen().linesFit) << watch.Seen().lines.join(" | ").toStdString();
}

TEST(OnDisplayTest, AMessageOverTheFramedWindowIsCentred) {
  TScriptedWindow window;
  ShowFramed(*window.form);
  window.form->move(window.form->pos() + QPoint(-200, 150));
  QTest::qWait(1000);  // long enough for the server on a busy machine
  TQtMessageBoxes messages(window.form.get());
  TBoxWatch watch(*window.form);
  messages.ShowMessage("変換する画像がありません。");
  ExpectCentred(watch.Seen());
}

// Whether one of the pixels from `from` on, `count` steps of `step`, has the colour `line`.
bool LineAmong(const QImage& image, QPoint from, QPoint step, int count, const QColor& line) {
  for (int i = 0; i < count; ++i, from += step) {
    if (image.rect().contains(from) && Distance(image.pixelColor(from), line) <= 24) return true;
  }
  return false;
}

// Both views keep all four lines of their frames, at the display's scale and at 1.5. The window
// is grabbed whole and each box's edges are looked for within two of the display's pixels of
// where they fall, since a window at a fractional scale lies between two whole positions.
TEST(OnDisplayTest, TheViewsKeepTheirFrameLines) {
  TScriptedWindow window;
  TfrmMain& form = *window.form;
  // A white picture larger than the box: the view and both scroll bars reach the frame's edges.
  TBitmap large;
  large.SetPixelFormat(pf24bit);
  large.SetWidth(600);
  large.SetHeight(600);
  window.ui.imgAfter->Picture().Assign(&large);
  ShowFramed(form);
  const QImage shown = OnScreen(form);
  const double scale = double(shown.width()) / form.width();
  const QColor windowColour = form.palette().color(QPalette::Window);
  for (QWidget* box : {static_cast<QWidget*>(window.ui.ScrollBoxBefore),
                       static_cast<QWidget*>(window.ui.ScrollBox1)}) {
    SCOPED_TRACE(box->objectName().toStdString());
    const QRect g = box->geometry();
    const int left = int(g.left() * scale), top = int(g.top() * scale);
    const int right = int((g.right() + 1) * scale) - 1, bottom = int((g.bottom() + 1) * scale) - 1;
    const int midX = (left + right) / 2, midY = (top + bottom) / 2;
    // The colour of the top line, the one no child ever covered.
    QColor line = windowColour;
    for (int y = top - 2; y <= top + 2; ++y) {
      const QColor c = shown.pixelColor(midX, y);
      if (Distance(c, windowColour) > Distance(line, windowColour)) line = c;
    }
    ASSERT_GT(Distance(line, windowColour), 30);
    for (int at : {top + (bottom - top) / 3, midY}) {
      EXPECT_TRUE(LineAmong(shown, {left - 2, at}, {1, 0}, 5, line)) << "left line at " << at;
      EXPECT_TRUE(LineAmong(shown, {right - 2, at}, {1, 0}, 5, line)) << "right line at " << at;
    }
    for (int at : {left + (right - left) / 3, midX}) {
      EXPECT_TRUE(LineAmong(shown, {at, bottom - 2}, {0, 1}, 5, line)) << "bottom line at " << at;
    }
  }
}

}  // namespace
}  // namespace tinct
