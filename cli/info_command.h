#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace tinct {

struct InfoOptions {
  std::vector<std::string> files;
  bool json = false;
};

void AddInfoCommand(CLI::App& app, InfoOptions& options);
// Prints one line (or one JSON object) per file; answers the exit status.
int RunInfo(const InfoOptions& options);

}  // namespace tinct
