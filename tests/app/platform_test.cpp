#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include "app/main_window.h"
#include "app/qt_platform.h"
#include "scripted_platform.h"

namespace tinct {
namespace {

TEST(QtNameFiltersTest, OpenAndSaveFiltersBecomeQtsForm) {
  TScriptedWindow window;
  EXPECT_EQ(QtNameFilters(window.form->od.filter),
            QStringList({"対応しているﾌｧｲﾙ (*.bmp;*.png) (*.bmp *.png *.BMP *.PNG)",
                         "Windowsﾋﾞｯﾄﾏｯﾌﾟ (*.bmp) (*.bmp *.BMP)",
                         "PortableNetworkGraphic (*.png) (*.png *.PNG)"}));
  EXPECT_EQ(QtNameFilters(window.form->sd.filter),
            QStringList({"Windowsﾋﾞｯﾄﾏｯﾌﾟ(*.bmp) (*.bmp *.BMP)",
                         "PortableNetworkGraphic (*.png) (*.png *.PNG)"}));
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
       {"対応しているﾌｧｲﾙ (*.bmp;*.png)", "Windowsﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)",
        "PortableNetworkGraphic (*.png)"}},
      {window.form->sd, {"Windowsﾋﾞｯﾄﾏｯﾌﾟ(*.bmp)", "PortableNetworkGraphic (*.png)"}}};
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
