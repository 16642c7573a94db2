#include "app/start_up.h"

#include <QCommandLineParser>
#include <QFile>
#include <QTimer>

#include "app/main_window.h"

namespace tinct {

void AddStartOptions(QCommandLineParser& parser) {
  parser.setApplicationDescription(QStringLiteral("Swaps the colour ramps of palette images."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("file"),
                               QStringLiteral("A BMP or PNG image to open into \"Before\"."),
                               QStringLiteral("[FILE]"));
}

TStartOptions StartOptionsOf(const QCommandLineParser& parser) {
  TStartOptions options;
  const QStringList files = parser.positionalArguments();
  // Names reach the readers in the file system's own encoding, as the dialogue's do.
  if (!files.isEmpty()) options.file = QFile::encodeName(files.first()).toStdString();
  return options;
}

void ShowAtStartUp(TfrmMain& form, const TStartOptions& options) {
  form.CentreOnDesktop();
  form.show();
  if (options.file)
    QTimer::singleShot(0, &form, [&form, file = *options.file] { form.OpenFile(file); });
}

}  // namespace tinct
