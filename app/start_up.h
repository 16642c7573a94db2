#pragma once

#include <optional>
#include <string>

#include <QStringList>

#include "recolour/ramp_table.h"

class QCommandLineParser;

namespace tinct {

class TfrmMain;

// What the command line asks of the window: `tinct [--ramps FILE] [--palette FILE] [FILE]`,
// FILE opened into "Before", the lists and the pass on the layout and palette file given.
struct TStartOptions {
  std::optional<std::string> file;
  // Read from the files --ramps and --palette name; nothing when neither is given.
  std::optional<RampOptions> ramps;
};

// Teaches `parser` the window's arguments (with --help and --version).
void AddStartOptions(QCommandLineParser& parser);
// What `tinct --help` or `tinct --version` prints, or nothing for any other command line. It is
// answered before the toolkit opens its display, so that both work where there is none, and in
// English throughout: no translation is installed yet. The version line is the application's
// name and version as set on QCoreApplication.
std::optional<std::string> InformationText(const QStringList& arguments);
// The arguments `parser` has parsed, with the files --ramps and --palette name read. A bad one
// fails with an Exception naming it, before there is a window to show it in.
TStartOptions StartOptionsOf(const QCommandLineParser& parser);

// Centres and shows the window, then opens the start-up file as the open command would, once the
// event loop runs: a file that cannot be opened is reported over the window, which stays up.
void ShowAtStartUp(TfrmMain& form, const TStartOptions& options);

}  // namespace tinct
