#pragma once

#include <string>

#include "cli/ramp_options.h"
#include "png/image_file.h"

namespace CLI {
class App;
}

namespace tinct {

struct LutOptions {
  std::string from;   // the colour the input shows
  int fromIndex = 0;  // the same in the layout, once parsed; -1 when it waits for found ramps
  RampOptions ramps;  // --ramps, --palette
  std::string input;
  std::string output;   // -o: the lookup table, one row per colour
  std::string index;    // --index: the sprite's palette indices
  TPngSaveOptions png;  // --stamp-time, --best
};

void AddLutCommand(CLI::App& app, LutOptions& options);
int RunLut(const LutOptions& options);

}  // namespace tinct
