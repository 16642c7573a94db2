#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <exception>

#include "app/handler_guard.h"
#include "app/main_window.h"
#include "app/qt_platform.h"
#include "app/start_up.h"
#include "image/scope_exit.h"
#include "png/image_file.h"

int main(int argc, char** argv) {
  QCoreApplication::setApplicationName("Tinct");
  QCoreApplication::setApplicationVersion(TINCT_VERSION);
  {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    // Answered on the terminal before QApplication opens the display, which aborts without one.
    if (const auto text = tinct::InformationText(arguments)) {
      std::fputs(text->c_str(), stdout);
      return 0;
    }
  }
  // The PNG graphic is known to the picture registry for exactly the program's lifetime.
  tinct::RegisterPngFormat();
  const tinct::ScopeExit unregisterPng(&tinct::UnregisterPngFormat);
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName("Tinct");
  // The window's own captions are fixed; only Qt's dialogues follow the desktop's language.
  QTranslator qtTexts;
  tinct::InstallQtTranslations(qtTexts, QLocale());
  QCommandLineParser parser;
  tinct::AddStartOptions(parser);
  parser.process(app);  // a wrong argument ends here, on the terminal
  tinct::TStartOptions options;
  try {
    options = tinct::StartOptionsOf(parser);
  } catch (const std::exception& e) {
    // A layout or palette file that cannot be read is a mistake on the command line, told where
    // it was typed, as tinct-cli tells it.
    std::fprintf(stderr, "tinct: %s\n", e.what());
    return 2;
  }

  tinct::TQtFileDialogs dialogs;
  tinct::TQtMessageBoxes messages;
  tinct::TQtEventDispatch events;
  int status = 1;
  // A window that cannot be built is reported the way any handler's failure is.
  tinct::RunHandler(messages, [&] {
    tinct::TfrmMain frmMain({dialogs, messages, events});
    // Dialogues and message boxes open over the window while it exists; a failure that ends
    // the loop is shown after the window is gone, so they must not keep pointing at it.
    const tinct::ScopeExit unparent([&] {
      dialogs.SetParent(nullptr);
      messages.SetParent(nullptr);
    });
    dialogs.SetParent(&frmMain);
    messages.SetParent(&frmMain);
    tinct::ShowAtStartUp(frmMain, options);
    status = QApplication::exec();
  });
  return status;
}
