#include "recolour/ramp_table.h"

#include <algorithm>

#include "png/image_file.h"
#include "png/orb_png.h"

namespace tinct {

void LoadRampFiles(RampOptions& options) {
  if (!options.rampsFile.empty()) options.layout = LoadRampLayout(options.rampsFile);
  if (options.paletteFile.empty()) return;
  options.palette = ReadPaletteFile(options.paletteFile);
  options.layout.CheckFits(int(options.palette->colours.size()), options.paletteFile);
}

bool HasOwnPalette(const TLoadedFile& file) {
  if (file.png) return !file.png->Greyscale && file.png->BitDepth <= 8;
  return file.image.Image().Indexed();
}

std::optional<TPaletteTable> RampTable(const TLoadedFile& file, const RampOptions& options) {
  return RampTable(file.image, HasOwnPalette(file), file.name, options);
}

std::optional<TPaletteTable> RampTable(const TBitmap& image, bool ownPalette,
                                       const std::string& name, const RampOptions& options) {
  TPaletteTable table{};
  // A grey PNG opens as an indexed image whose palette is its grey ramp. Without a palette file
  // that ramp stands as its palette, as the window takes it; a palette file gives the colours.
  if (ownPalette || (!options.palette && image.Image().Indexed())) {
    // The built-in layout meets a short palette as the window does: the missing shades are black.
    if (!options.layout.Source().empty())
      options.layout.CheckFits(int(GetPaletteEntryCount(image.Palette())), name);
    SnapshotPalette(image, table);
    return table;
  }
  if (!options.palette) return std::nullopt;
  std::copy(options.palette->colours.begin(), options.palette->colours.end(), table.begin());
  return table;
}

}  // namespace tinct
