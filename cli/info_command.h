#pragma once

#include <string>
#include <vector>

#include "cli/ramp_options.h"

namespace CLI {
class App;
}

namespace tinct {

struct InfoOptions {
  std::vector<std::string> files;
  bool json = false;
  // --ramps[=FILE]: how many pixels show each ramp of the built-in layout, or of FILE's
  std::string rampsFlag;
  RampOptions ramps;  // its layout, and --palette
};

void AddInfoCommand(CLI::App& app, InfoOptions& options);
// Prints one line (or one JSON object) per file; answers the exit status.
int RunInfo(const InfoOptions& options);

}  // namespace tinct
