/*
 * Registers the options that pick a ramp layout and a palette on a command. It turns failures in
 * reading those files, or in naming a colour of the layout, into CLI usage errors.
 */
#include "cli/ramp_options.h"

#include <CLI/CLI.hpp>

namespace tinct {

void AddRampOptions(CLI::App& command, RampOptions& options) {
  command.add_option("--ramps", options.rampsFile,
                     "ramp layout file: one ramp a line, KEY [CAPTION...] ENTRIES (e.g. red 赤 "
                     "80-92); colours are then named by its keys, captions and indices. 'found': "
                     "the ramps found in each input (tinct-cli ramps), the default for inputs "
                     "without a palette");
  command.add_option("--palette", options.paletteFile,
                     "palette (.gpl, .pal, .hex, .act, or an image) whose entries the ramps name, "
                     "for inputs without a palette of their own (RGB, RGBA, grey)");
}

void LoadRampOptions(RampOptions& options) {
  try {
    // Any exception from reading the files becomes a ValidationError that carries its message, so
    // CLI11 reports it as a usage error.
    LoadRampFiles(options);
  } catch (const std::exception& e) {
    throw CLI::ValidationError(e.what());
  }
}

int RequireColour(const TRampLayout& layout, std::string_view name, const std::string& option) {
  if (const std::optional<int> k = layout.Find(name)) return *k;
  // The message lists the valid indices and then the keys. For a layout of 13 colours it reads
  // "0-12, " followed by KeyList().
  throw CLI::ValidationError(option, "not a colour: " + std::string(name) + " (the layout has " +
                                         std::to_string(layout.Count()) + ": 0-" +
                                         std::to_string(layout.Count() - 1) + ", " +
                                         layout.KeyList() + ")");
}

}  // namespace tinct
