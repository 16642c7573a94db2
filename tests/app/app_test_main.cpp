#include <QApplication>

#include <gtest/gtest.h>

// Window tests need one QApplication for the whole run; the platform is offscreen under CTest,
// and the display the script starts for the tests on a display.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tinct");
  QApplication::setApplicationDisplayName("Tinct");
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
