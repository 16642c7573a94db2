#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include "app/main_window.h"
#include "app/qt_platform.h"
#include "app/start_up.h"
#include "app_fixtures.h"
#include "scripted_platform.h"

namespace tinct {
namespace {

TEST(QtNameFiltersTest, OpenAndSaveFiltersBecomeQtsForm) {
  TScriptedWindow window;
  EXPECT_EQ(
      QtNameFilters(window.form->od.filter),
      QStringList({"対応しているファイル (*.bmp;*.png) (*.bmp *.png *.BMP *.PNG)",
                   "Windows BMP 画像 (*.bmp) (*.bmp *.BMP)", "PNG 画像 (*.png) (*.png *.PNG)"}));
  EXPECT_EQ(
      QtNameFilters(window.form->sd.filter),
      QStringList({"Windows BMP 画像 (*.bmp) (*.bmp *.BMP)", "PNG 画像 (*.png) (*.png *.PNG)"}));
  // A trailing description without patterns offers nothing.
  EXPECT_EQ(QtNameFilters("Images|*.bmp|Broken"), QStringList({"Images (*.bmp)"}));
  EXPECT_TRUE(QtNameFilters("").isEmpty());
}

TEST(QtNameFiltersTest, DefaultSuffixIsTheFirstPatternsExtension) {
  EXPECT_EQ(QtDefaultSuffix("*.bmp;*.png;*.BMP;*.PNG"), "bmp");
  EXPECT_EQ(QtDefaultSuffix("*.bmp"), "bmp");
  EXPECT_EQ(QtDefaultSuffix("*.*"), "");
  EXPECT_EQ(QtDefaultSuffix(""), "");
}

QStringList FilterChoices(const QComboBox& types) {
  QStringList shown;
  for (int i = 0; i < types.count(); ++i) shown << types.itemText(i);
  return shown;
}

// Each filter shows its caption once, as written, without Qt's copy of the patterns.
TEST(QtFileDialogTest, FiltersShowTheirCaptionsOnly) {
  TScriptedWindow window;
  const std::pair<TDialogSpec, QStringList> cases[] = {
      {window.form->od,
       {"対応しているファイル (*.bmp;*.png)", "Windows BMP 画像 (*.bmp)", "PNG 画像 (*.png)"}},
      {window.form->sd, {"Windows BMP 画像 (*.bmp)", "PNG 画像 (*.png)"}}};
  for (const auto& [request, captions] : cases) {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    ConfigureQtFileDialog(dialog, request);
    const auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(FilterChoices(*types), captions);
    // What the dialogue lists still matches by the patterns.
    EXPECT_EQ(dialog.nameFilters(), QtNameFilters(request.filter));
  }
}

// The open dialogue lists the four spellings the window reads and no other: a name listed there
// opens.
TEST(QtFileDialogTest, TheOpenDialogueListsOnlyTheSpellingsRead) {
  TTempDir dir;
  for (const char* name : {"a.bmp", "b.BMP", "c.png", "d.PNG", "e_mixed.Png", "f.Bmp", "g.txt"})
    WriteBytes(dir.Path(name), "x");
  TScriptedWindow window;
  QFileDialog dialog;
  ConfigureQtFileDialog(dialog, window.form->od);
  auto* model = dialog.findChild<QFileSystemModel*>();
  ASSERT_NE(model, nullptr);
  QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
  dialog.setDirectory(QString::fromStdString(dir.Path("")));
  ASSERT_TRUE(loaded.wait(10000));
  const QModelIndex folder = model->index(QString::fromStdString(dir.Path("")));
  QStringList listed;
  EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(folder) >= 4; }, 5000));
  QTest::qWait(100);  // the rows that are still to come
  for (int row = 0; row < model->rowCount(folder); ++row)
    listed << model->index(row, 0, folder).data().toString();
  listed.sort();
  EXPECT_EQ(listed, QStringList({"a.bmp", "b.BMP", "c.png", "d.PNG"}));
}

// --help and --version are answered from the arguments alone, before there is a display, and
// the help is in English throughout, with Japanese Qt texts installed or not.
TEST(InformationTextTest, HelpAndVersionAreAnsweredBeforeTheDisplay) {
  QCoreApplication::setApplicationVersion("9.8.7");
  const auto version = InformationText({"tinct", "-platform", "xcb", "--version"});
  ASSERT_TRUE(version);
  EXPECT_EQ(*version, "Tinct 9.8.7\n");
  const auto help = InformationText({"tinct", "--help"});
  ASSERT_TRUE(help);
  EXPECT_EQ(help->rfind("Usage: ", 0), 0u) << *help;
  EXPECT_NE(help->find(" [options] [FILE]\n"), std::string::npos) << *help;
  EXPECT_NE(help->find("--ramps <FILE>"), std::string::npos) << *help;
  EXPECT_FALSE(InformationText({"tinct", "a.png"}));
  EXPECT_FALSE(InformationText({"tinct"}));
  QCoreApplication::setApplicationVersion("");

  // The program itself, where no display can be reached, in a Japanese locale.
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    QProcess tinct;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("LANG", "ja_JP.UTF-8");
    env.insert("LANGUAGE", "ja");
    tinct.setProcessEnvironment(env);
    tinct.start(TINCT_APP, {option});
    ASSERT_TRUE(tinct.waitForFinished(60000));
    EXPECT_EQ(tinct.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tinct.exitCode(), 0) << tinct.readAllStandardError().toStdString();
    const QString said = QString::fromUtf8(tinct.readAllStandardOutput());
    if (std::string(option) == "--help") {
      EXPECT_TRUE(said.startsWith("Usage: tinct ")) << said.toStdString();
      // Qt's own lines too, which a Japanese translation would have given in Japanese.
      EXPECT_TRUE(said.contains("Displays help on commandline options.")) << said.toStdString();
    } else {
      EXPECT_TRUE(said.startsWith("Tinct ")) << said.toStdString();
    }
  }
}

// The save dialogue opens on the filter asked for, and a typed name's suffix follows the filter
// the user picks in the dialogue's list.
TEST(QtFileDialogTest, SaveSuffixFollowsTheSelectedFilter) {
  TScriptedWindow window;
  TDialogSpec request = window.form->sd;
  request.selectedFilter = 1;
  request.defaultExt = "*.png";
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  ConfigureQtFileDialog(dialog, request);
  auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
  ASSERT_NE(types, nullptr);
  EXPECT_EQ(types->currentIndex(), 1);
  EXPECT_EQ(dialog.defaultSuffix(), "png");
  // The user picks with the keyboard in the dialogue's list of filters.
  QTest::keyClick(types, Qt::Key_Up);
  ASSERT_EQ(types->currentIndex(), 0);
  EXPECT_EQ(dialog.defaultSuffix(), "bmp");
  QTest::keyClick(types, Qt::Key_Down);
  EXPECT_EQ(dialog.defaultSuffix(), "png");
  // A desktop's own dialogue may name the filter in full.
  emit dialog.filterSelected(QtNameFilters(request.filter)[0]);
  EXPECT_EQ(dialog.defaultSuffix(), "bmp");
}

// Qt's dialogues and message boxes take the texts of the locale's language; a language Qt has no
// texts for keeps English, and a right-to-left one does not turn the window around.
TEST(QtTranslationsTest, DialoguesSpeakTheLocalesLanguage) {
  struct Case {
    QLocale locale;
    bool installed;
    QString fileName, cancel, ok;
  };
  const Case cases[] = {
      {QLocale(QLocale::Japanese, QLocale::Japan), true, "ファイル名(&N):", "キャンセル", "OK"},
      {QLocale(QLocale::German, QLocale::Austria), true, "Datei&name:", "Abbrechen", "OK"},
      {QLocale(QLocale::Hebrew, QLocale::Israel), true, "&שם קובץ:", "ביטול", "אישור"},
      {QLocale::c(), false, "File &name:", "Cancel", "OK"},
      {QLocale(QLocale::Welsh, QLocale::UnitedKingdom), false, "File &name:", "Cancel", "OK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale.name().toStdString());
    {
      QTranslator translator;
      EXPECT_EQ(InstallQtTranslations(translator, c.locale), c.installed);
      QFileDialog dialog;
      dialog.setOption(QFileDialog::DontUseNativeDialog);
      EXPECT_EQ(dialog.labelText(QFileDialog::FileName), c.fileName);
      EXPECT_EQ(dialog.labelText(QFileDialog::Reject), c.cancel);
      QMessageBox box(QMessageBox::NoIcon, "Tinct", "text", QMessageBox::Ok);
      EXPECT_EQ(box.button(QMessageBox::Ok)->text(), c.ok);
      EXPECT_EQ(QApplication::layoutDirection(), Qt::LeftToRight);
    }
    // The translator takes its texts away with it.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
  }
}

}  // namespace
}  // namespace tinct
