#pragma once

#include <string>

namespace CLI {
class App;
}

namespace tinct {

struct RampsOptions {
  std::string input;
  std::string paletteOut;  // --palette-out: the colours the layout names
  std::string rampsOut;    // --ramps-out: the layout
  bool riff = false;       // --riff: a .pal palette as RIFF instead of JASC
};

void AddRampsCommand(CLI::App& app, RampsOptions& options);
int RunRamps(const RampsOptions& options);

}  // namespace tinct
