#pragma once

#include <optional>
#include <string>

class QCommandLineParser;

namespace tinct {

class TfrmMain;

// What the command line asks of the window: `tinct [FILE]`, FILE opened into "Before".
struct TStartOptions {
  std::optional<std::string> file;
};

// Teaches `parser` the window's arguments (with --help and --version).
void AddStartOptions(QCommandLineParser& parser);
// The arguments `parser` has parsed.
TStartOptions StartOptionsOf(const QCommandLineParser& parser);

// Centres and shows the window, then opens the start-up file as the open command would, once the
// event loop runs: a file that cannot be opened is reported over the window, which stays up.
void ShowAtStartUp(TfrmMain& form, const TStartOptions& options);

}  // namespace tinct
