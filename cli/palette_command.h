#pragma once

#include <string>

namespace CLI {
class App;
}

namespace tinct {

struct PaletteOptions {
  std::string input;   // an image or a palette file
  std::string output;  // -o: its extension picks the kind
  bool riff = false;   // --riff: .pal as RIFF instead of JASC
};

void AddPaletteCommand(CLI::App& app, PaletteOptions& options);
int RunPalette(const PaletteOptions& options);

}  // namespace tinct
