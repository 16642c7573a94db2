#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "palette/palette_file.h"
#include "recolour/palette_table.h"
#include "recolour/ramp_layout.h"

namespace CLI {
class App;
}

namespace tinct {

struct TLoadedFile;

// The options of every command that swaps ramps: which layout names the colours, and where the
// colours of a file without a palette of its own come from.
struct RampOptions {
  std::string rampsFile;  // --ramps: a layout file; empty for the built-in layout
  TRampLayout layout = TRampLayout::BuiltIn();
  std::string paletteFile;  // --palette
  std::optional<TPaletteFile> palette;
};

// Adds --ramps and --palette to the command.
void AddRampOptions(CLI::App& command, RampOptions& options);
// Reads the files the options name, inside a command's callback: a bad file is a usage error
// (CLI::ValidationError) that names it.
void LoadRampOptions(RampOptions& options);

// Whether the file carries a palette of its own: a palette PNG or an indexed BMP. A grey PNG is
// read onto a ramp of greys, which is no palette of the file's.
bool HasOwnPalette(const TLoadedFile& file);

// The colours the file's ramps take, as the window's table holds them after a snapshot: the
// file's own palette, else the --palette file's colours, else (a grey PNG) its ramp of greys, as
// the window takes it; nothing for a true-colour file without --palette. Fails naming the layout's
// line when a layout of one's own reaches past the palette it is applied to.
std::optional<TPaletteTable> RampTable(const TLoadedFile& file, const RampOptions& options);

// What tinct-cli says of a file without a palette when no --palette was given.
inline constexpr const char* kNeedsPalette =
    "has no palette; give --palette FILE for its ramps' colours";

// A colour of the layout by index, caption or key; a usage error naming the option otherwise.
int RequireColour(const TRampLayout& layout, std::string_view name, const std::string& option);

}  // namespace tinct
