#pragma once

#include <string>

#include "png/image_file.h"

namespace CLI {
class App;
}

namespace tinct {

struct ConvertOptions {
  std::string input;
  std::string output;
  TPngSaveOptions png;  // --stamp-time, --best
};

void AddConvertCommand(CLI::App& app, ConvertOptions& options);
int RunConvert(const ConvertOptions& options);

}  // namespace tinct
