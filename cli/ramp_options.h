#pragma once

#include <string>
#include <string_view>

#include "recolour/ramp_table.h"

namespace CLI {
class App;
}

namespace tinct {

// Adds --ramps and --palette to the command.
void AddRampOptions(CLI::App& command, RampOptions& options);
// Reads the files the options name, inside a command's callback: a bad file is a usage error
// (CLI::ValidationError) that names it.
void LoadRampOptions(RampOptions& options);

// What tinct-cli says of a file without a palette when no --palette was given.
inline constexpr const char* kNeedsPalette =
    "has no palette; give --palette FILE for its ramps' colours";

// A colour of the layout by index, caption or key; a usage error naming the option otherwise.
int RequireColour(const TRampLayout& layout, std::string_view name, const std::string& option);

}  // namespace tinct
