#include "cli/ramp_options.h"

#include <CLI/CLI.hpp>

#include "cli/open_file.h"
#include "png/orb_png.h"

namespace tinct {

void AddRampOptions(CLI::App& command, RampOptions& options) {
  command.add_option("--ramps", options.rampsFile,
                     "ramp layout file: one ramp a line, KEY [CAPTION...] ENTRIES (e.g. red 赤 "
                     "80-92); colours are then named by its keys, captions and indices");
  command.add_option("--palette", options.paletteFile,
                     "palette (.gpl, .pal, .hex, .act, or an image) whose entries the ramps name, "
                     "for inputs without a palette of their own (RGB, RGBA, grey)");
}

void LoadRampOptions(RampOptions& options) {
  try {
    if (!options.rampsFile.empty()) options.layout = LoadRampLayout(options.rampsFile);
    if (options.paletteFile.empty()) return;
    options.palette = ReadPaletteFile(options.paletteFile);
    options.layout.CheckFits(int(options.palette->colours.size()), options.paletteFile);
  } catch (const std::exception& e) {
    throw CLI::ValidationError(e.what());
  }
}

bool HasOwnPalette(const TLoadedFile& file) {
  if (file.png) return !file.png->Greyscale && file.png->BitDepth <= 8;
  return file.image.Image().Indexed();
}

std::optional<TPaletteTable> RampTable(const TLoadedFile& file, const RampOptions& options) {
  TPaletteTable table{};
  // A grey PNG opens as an indexed image whose palette is its grey ramp. Without --palette that
  // ramp stands as its palette, as the window takes it; --palette gives the colours instead.
  if (HasOwnPalette(file) || (!options.palette && file.image.Image().Indexed())) {
    // The built-in layout meets a short palette as the window does: the missing shades are black.
    if (!options.layout.Source().empty())
      options.layout.CheckFits(int(GetPaletteEntryCount(file.image.Palette())), file.name);
    SnapshotPalette(file.image, table);
    return table;
  }
  if (!options.palette) return std::nullopt;
  std::copy(options.palette->colours.begin(), options.palette->colours.end(), table.begin());
  return table;
}

int RequireColour(const TRampLayout& layout, std::string_view name, const std::string& option) {
  if (const std::optional<int> k = layout.Find(name)) return *k;
  throw CLI::ValidationError(option, "not a colour: " + std::string(name) + " (the layout has " +
                                         std::to_string(layout.Count()) + ": 0-" +
                                         std::to_string(layout.Count() - 1) + ", " +
                                         layout.KeyList() + ")");
}

}  // namespace tinct
