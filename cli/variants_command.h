#pragma once

#include <string>
#include <vector>

#include "cli/batch_runner.h"
#include "cli/ramp_options.h"
#include "png/image_file.h"

namespace CLI {
class App;
}

namespace tinct {

struct VariantsOptions {
  std::string from;   // the colour the input shows
  int fromIndex = 0;  // the same in the layout, once parsed; -1 when it waits for found ramps
  RampOptions ramps;  // --ramps, --palette
  std::vector<std::string> inputs;
  std::string dir;      // -d: one <stem>-<key>.<ext> per other colour
  std::string sheet;    // --sheet: every colour on one image
  int zoom = 0;         // the sheet's enlargement; 0 picks SheetZoom's
  TPngSaveOptions png;  // --stamp-time, --best
  BatchOptions batch;   // -j, -r, --progress, --quiet
};

void AddVariantsCommand(CLI::App& app, VariantsOptions& options);
int RunVariants(const VariantsOptions& options);

}  // namespace tinct
