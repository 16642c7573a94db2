#include <gtest/gtest.h>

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
            QStringList({"Windowsﾋﾞｯﾄﾏｯﾌﾟ(*.bmp) (*.bmp *.BMP)"}));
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

}  // namespace
}  // namespace tinct
