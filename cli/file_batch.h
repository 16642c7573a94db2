#pragma once

#include <string>
#include <vector>

#include "cli/batch_runner.h"
#include "cli/recolour_command.h"
#include "png/image_file.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace tinct {

// recolour -d and convert -d: each input, or each file of a folder input, written below `dir`
// under its own name (a folder's files keep their subfolders) in its own format or `format`.
struct FileBatch {
  std::vector<std::string> inputs;
  std::string dir;
  std::string format;                  // "png", "bmp" or empty: each input's own
  std::vector<RampSwap> swaps;         // none for convert
  std::vector<std::string> swapNames;  // the same as written (RecolourFile's names)
  TPngSaveOptions png;
  BatchOptions batch;
  RampOptions ramps;  // the layout the swaps name and --palette
};

// Returns the exit status, as RunBatch does.
int RunFileBatch(const FileBatch& batch);

// Adds -d DIR and --format png|bmp, which needs it; returns -d.
CLI::Option* AddFolderOutputOptions(CLI::App& command, std::string& dir, std::string& format);

}  // namespace tinct
