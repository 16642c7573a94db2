/*
 * Turns the command line into what the window does at start-up. InformationText answers --help and
 * --version from a parser of its own before any display exists. StartOptionsOf reads a parser
 * already taught by AddStartOptions and loads the ramp and palette files, and ShowAtStartUp hands
 * the result to the window.
 */
#include "app/start_up.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "app/main_window.h"

namespace tinct {

namespace {

// Used by both AddStartOptions and StartOptionsOf, since isSet and value look options up by this
// string.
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

std::optional<std::string> InformationText(const QStringList& arguments) {
  QCommandLineParser parser;
  AddStartOptions(parser);
  // The toolkit's own options (-platform, -style, ...) are unknown here; they are QApplication's
  // to take, and an unknown option stops neither answer.
  parser.parse(arguments);
  if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
    // Without an application object Qt cannot know the program's name for the usage line.
    QString text = parser.helpText();
    // For arguments {"/usr/bin/tinct", "--help"} the usage line names "tinct"; an empty list or
    // first argument falls back to "tinct" as well.
    const QString program = arguments.isEmpty() ? QString() : QFileInfo(arguments[0]).fileName();
    text.replace(QStringLiteral("<executable_name>"),
                 program.isEmpty() ? QStringLiteral("tinct") : program);
    return text.toStdString();
  }
  // Checked after help, so `--help --version` prints only the help text.
  if (parser.isSet(QStringLiteral("version"))) {
    return (QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion() +
            u'\n')
        .toStdString();
  }
  return std::nullopt;
}

// Only the first positional argument is kept; any further files are ignored.
TStartOptions StartOptionsOf(const QCommandLineParser& parser) {
  TStartOptions options;
  const QStringList files = parser.positionalArguments();
  if (!files.isEmpty()) options.file = FileName(files.first());
  // A RampOptions exists only when at least one option is given, so ShowAtStartUp calls UseRamps
  // only then.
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
  // The ramps are set before the start-up file opens, so that file already opens under them.
  if (options.ramps) form.UseRamps(*options.ramps);
  form.CentreOnDesktop();
  form.show();
  if (options.file)
    QTimer::singleShot(0, &form, [&form, file = *options.file] { form.OpenFile(file); });
}

}  // namespace tinct
