#pragma once

#include <string>

namespace CLI {
class App;
}

namespace tinct {

struct ConvertOptions {
  std::string input;
  std::string output;
};

void AddConvertCommand(CLI::App& app, ConvertOptions& options);
int RunConvert(const ConvertOptions& options);

}  // namespace tinct
