#pragma once

#include <string>
#include <vector>

#include "cli/batch_runner.h"
#include "png/image_file.h"

namespace CLI {
class App;
}

namespace tinct {

struct ConvertOptions {
  std::vector<std::string> files;  // INPUT OUTPUT, or with -d the inputs
  std::string dir;                 // -d: one file per input, of the input's name
  std::string format;              // --format png|bmp: -d's files in this format
  TPngSaveOptions png;             // --stamp-time, --best
  BatchOptions batch;              // with -d: -j, -r, --progress, --quiet
};

void AddConvertCommand(CLI::App& app, ConvertOptions& options);
int RunConvert(const ConvertOptions& options);

}  // namespace tinct
