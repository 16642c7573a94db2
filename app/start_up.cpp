#include "app/start_up.h"

#include <QCommandLineParser>
#include <QFile>
#include <QTimer>

#include "app/main_window.h"

namespace tinct {

namespace {

const QString kRampsOption = QStringLiteral("ramps");
const QString kPaletteOption = QStringLiteral("palette");

// Names reach the readers in the file system's own encoding, as the dialogue's do.
std::string FileName(const QString& name) {
  return QFile::encodeName(name).toStdString();
}

}  // namespace

void AddStartOptions(QCommandLineParser& parser) {
  parser.setApplicationDescription(QStringLiteral("Swaps the colour ramps of palette images."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addOption({kRampsOption,
                    QStringLiteral("Ramp layout: one ramp a line, KEY [CAPTION...] ENTRIES (e.g. "
                                   "red 赤 80-92). The colour lists show its ramps."),
                    QStringLiteral("FILE")});
  parser.addOption({kPaletteOption,
                    QStringLiteral("Palette (.gpl, .pal, .hex, .act, or an image) whose entries "
                                   "the ramps name, for images without a palette of their own."),
                    QStringLiteral("FILE")});
  parser.addPositionalArgument(QStringLiteral("file"),
                               QStringLiteral("A BMP or PNG image to open into \"Before\"."),
                               QStringLiteral("[FILE]"));
}

TStartOptions StartOptionsOf(const QCommandLineParser& parser) {
  TStartOptions options;
  const QStringList files = parser.positionalArguments();
  if (!files.isEmpty()) options.file = FileName(files.first());
  if (parser.isSet(kRampsOption) || parser.isSet(kPaletteOption)) {
    RampOptions ramps;
    if (parser.isSet(kRampsOption)) ramps.rampsFile = FileName(parser.value(kRampsOption));
    if (parser.isSet(kPaletteOption)) ramps.paletteFile = FileName(parser.value(kPaletteOption));
    LoadRampFiles(ramps);
    options.ramps = std::move(ramps);
  }
  return options;
}

void ShowAtStartUp(TfrmMain& form, const TStartOptions& options) {
  if (options.ramps) form.UseRamps(*options.ramps);
  form.CentreOnDesktop();
  form.show();
  if (options.file)
    QTimer::singleShot(0, &form, [&form, file = *options.file] { form.OpenFile(file); });
}

}  // namespace tinct
