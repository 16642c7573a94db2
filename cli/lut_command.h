#pragma once

#include <string>
#include <vector>

#include "cli/ramp_options.h"
#include "cli/recolour_command.h"
#include "png/image_file.h"

namespace CLI {
class App;
}

namespace tinct {

struct LutOptions {
  std::string from;                // the colour the input shows; empty: rows of --swap only
  std::vector<std::string> swaps;  // --swap FROM:TO, a row each after the layout's
  RampOptions ramps;               // --ramps, --palette
  std::string input;
  std::string output;   // -o: the lookup table, one row per colour
  std::string index;    // --index: the sprite's palette indices
  TPngSaveOptions png;  // --stamp-time, --best
};

void AddLutCommand(CLI::App& app, LutOptions& options);
int RunLut(const LutOptions& options);

}  // namespace tinct
