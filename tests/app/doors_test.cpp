// The ways into the window besides its buttons: a dropped file, the file named on the command
// line, the keyboard's shortcuts, and colour lists made from other items.
#include <QApplication>
#include <QCommandLineParser>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "app/file_commands.h"
#include "app/start_up.h"
#include "app_fixtures.h"
#include "image/exceptions.h"
#include "scripted_platform.h"

namespace tinct {
namespace {

class DoorsTest : public testing::Test {
 protected:
  void SetUp() override {
    ui().imgBefore->Picture().Assign(MakeIndexedBitmap(5, 4).get());
    MakeIndexedBitmap(3, 2)->SaveToFile(dir.Path("a.bmp"));
    MakeIndexedBitmap(7, 1)->SaveToFile(dir.Path("b.bmp"));
  }
  TfrmMain& form() { return *window.form; }
  TWindowControls& ui() { return window.ui; }
  int BeforeWidth() { return ui().imgBefore->Picture().Width(); }
  static QUrl Local(const std::string& name) {
    return QUrl::fromLocalFile(QString::fromStdString(name));
  }

  // Drags `urls` over the window to `at` and drops them there, the way Qt hands a drop from the
  // desktop to the window: through the window's QWindow, which finds the widget under the point.
  // True when the window took the drop; the open it leads to has run on return.
  bool Drop(const QList<QUrl>& urls, QPoint at) {
    form().show();
    QWindow* target = form().windowHandle();
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) {
      QDragLeaveEvent leave;
      QApplication::sendEvent(target, &leave);
      return false;
    }
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QApplication::processEvents();
    return drop.isAccepted();
  }

  TScriptedWindow window;
  TTempDir dir;
};

// Over either view, a button or the bare window: the first file opens into "Before".
TEST_F(DoorsTest, ADroppedFileOpensIntoBeforeWhereverItFalls) {
  const QPoint points[] = {ui().ScrollBoxBefore->geometry().center(),
                           ui().ScrollBox1->geometry().center(),
                           ui().btnChange->geometry().center(), QPoint(2, 2)};
  for (const QPoint& at : points) {
    SCOPED_TRACE(at.x());
    ui().imgBefore->Picture().Assign(MakeIndexedBitmap(5, 4).get());
    ASSERT_TRUE(Drop({Local(dir.Path("a.bmp")), Local(dir.Path("b.bmp"))}, at));
    EXPECT_EQ(BeforeWidth(), 3);
    EXPECT_TRUE(window.messages.shown.empty());
  }
  EXPECT_TRUE(window.dialogs.asked.empty());
  EXPECT_TRUE(form().ResultBuffer()->Empty());
}

// A drop is taken only when its first item is a local file; nothing else changes then.
TEST_F(DoorsTest, ADropThatIsNoLocalFileIsRefused) {
  const QList<QUrl> refused[] = {
      {QUrl("https://example.org/a.png")},
      {QUrl("https://example.org/a.png"), Local(dir.Path("a.bmp"))},
      {},
  };
  for (const QList<QUrl>& urls : refused) {
    SCOPED_TRACE(urls.isEmpty() ? "no URL" : urls[0].toString().toStdString());
    EXPECT_FALSE(Drop(urls, ui().ScrollBoxBefore->geometry().center()));
    EXPECT_EQ(BeforeWidth(), 5);
  }
  // Text alone is no file either.
  form().show();
  QMimeData text;
  text.setText(QString::fromStdString(dir.Path("a.bmp")));
  QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form().windowHandle(), &enter);
  EXPECT_FALSE(enter.isAccepted());
  EXPECT_TRUE(window.messages.shown.empty());
}

// A dropped file is opened as the open command would open it: the same messages, the same
// names passed over, and the old picture kept on a failure.
TEST_F(DoorsTest, ADroppedFileFailsAsTheOpenCommandDoes) {
  WriteBytes(dir.Path("cut.png"), "\x89PNG\r\n\x1a\n");
  WriteBytes(dir.Path("fake.bmp"), std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  MakeIndexedBitmap(3, 2)->SaveToFile(dir.Path("mixed.Bmp"));
  const std::pair<std::string, std::string> cases[] = {
      {dir.Path("cut.png"), kNoImageData},
      {dir.Path("fake.bmp"), msg::kInvalidBitmap},
      {dir.Path("gone.bmp"), FormatMessage(msg::kFileOpen, {dir.Path("gone.bmp")})},
      // A name of another spelling is told which names are read.
      {dir.Path("mixed.Bmp"), kNamesRead}};
  for (const auto& [name, why] : cases) {
    SCOPED_TRACE(name);
    window.messages.shown.clear();
    EXPECT_TRUE(Drop({Local(name)}, QPoint(2, 2)));
    EXPECT_EQ(window.messages.shown, std::vector<std::string>{FileMessage(kCannotOpen, name, why)});
    EXPECT_EQ(BeforeWidth(), 5);
  }
}

TEST_F(DoorsTest, TheFileNamedAtStartUpOpensOnceTheWindowIsUp) {
  struct Case {
    std::string file;
    int width;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {dir.Path("a.bmp"), 3, {}},
      {dir.Path("gone.png"),
       5,
       {FileMessage(kCannotOpen, dir.Path("gone.png"),
                    FormatMessage(msg::kFileOpen, {dir.Path("gone.png")}))}},
      {dir.Path("a.txt"), 5, {FileMessage(kCannotOpen, dir.Path("a.txt"), kNamesRead)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TScriptedWindow started;
    started.ui.imgBefore->Picture().Assign(MakeIndexedBitmap(5, 4).get());
    QCommandLineParser parser;
    AddStartOptions(parser);
    ASSERT_TRUE(parser.parse({"tinct", QString::fromStdString(c.file)}));
    ShowAtStartUp(*started.form, StartOptionsOf(parser));
    EXPECT_TRUE(started.form->isVisible());
    QApplication::processEvents();
    EXPECT_TRUE(started.form->isVisible());
    EXPECT_EQ(started.ui.imgBefore->Picture().Width(), c.width);
    EXPECT_EQ(started.messages.shown, c.messages);
    EXPECT_TRUE(started.dialogs.asked.empty());
  }
  // Without a file the window only comes up.
  QCommandLineParser parser;
  AddStartOptions(parser);
  ASSERT_TRUE(parser.parse({"tinct"}));
  EXPECT_FALSE(StartOptionsOf(parser).file);
  EXPECT_FALSE(StartOptionsOf(parser).ramps);
}

// Ctrl+O, Ctrl+S and Ctrl+Q press 開く, 保存する and 終了.
TEST_F(DoorsTest, ShortcutsPressTheirButtons) {
  form().ResultBuffer()->Assign(MakeIndexedBitmap(4, 3).get());
  form().show();
  form().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
  window.dialogs.answers = {dir.Path("a.bmp"), dir.Path("saved.bmp")};

  QTest::keyClick(&form(), Qt::Key_O, Qt::ControlModifier);
  ASSERT_EQ(window.dialogs.asked.size(), 1u);
  EXPECT_EQ(window.dialogs.asked[0].kind, TDialogKind::Open);
  EXPECT_EQ(BeforeWidth(), 3);

  QTest::keyClick(&form(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(window.dialogs.asked.size(), 2u);
  EXPECT_EQ(window.dialogs.asked[1].kind, TDialogKind::Save);
  TBitmap saved;
  saved.LoadFromFile(dir.Path("saved.bmp"));
  EXPECT_EQ(saved.Width(), 4);

  QTest::keyClick(&form(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(form().isVisible());
  EXPECT_EQ(form().ResultBuffer(), nullptr);
  EXPECT_TRUE(window.messages.shown.empty());
}

}  // namespace
}  // namespace tinct
