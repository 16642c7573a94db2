#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "recolour/ramp_layout.h"

namespace CLI {
class App;
}

namespace tinct {

// The options of every command that swaps ramps: which layout names the colours.
struct RampOptions {
  std::string rampsFile;  // --ramps: a layout file; empty for the built-in layout
  TRampLayout layout = TRampLayout::BuiltIn();
};

// Adds --ramps to the command.
void AddRampOptions(CLI::App& command, RampOptions& options);
// Reads the files the options name, inside a command's callback: a bad file is a usage error
// (CLI::ValidationError) that names it.
void LoadRampOptions(RampOptions& options);

// A colour of the layout by index, caption or key; a usage error naming the option otherwise.
int RequireColour(const TRampLayout& layout, std::string_view name, const std::string& option);

}  // namespace tinct
