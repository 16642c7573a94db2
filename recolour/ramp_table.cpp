#include "recolour/ramp_table.h"

#include <algorithm>

#include "png/image_file.h"
#include "png/orb_png.h"
#include "recolour/ramp_finder.h"

namespace tinct {

void LoadRampFiles(RampOptions& options) {
  options.found = options.rampsFile == kFoundRamps;
  if (!options.rampsFile.empty() && !options.found)
    options.layout = LoadRampLayout(options.rampsFile);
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

bool UsesFoundRamps(const TBitmap& image, bool ownPalette, const RampOptions& options) {
  if (options.found) return true;
  // A grey PNG opens onto its ramp of greys, which the layout's colours name as before.
  return !ownPalette && !image.Image().Indexed() && options.rampsFile.empty() &&
         options.paletteFile.empty() && !options.palette;
}

std::optional<TImageRamps> ImageRamps(const TBitmap& image, const TBitmap* alphaMask,
                                      bool ownPalette, const std::string& name,
                                      const RampOptions& options) {
  TImageRamps ramps;
  if (!UsesFoundRamps(image, ownPalette, options)) {
    const std::optional<TPaletteTable> table = RampTable(image, ownPalette, name, options);
    if (!table) return std::nullopt;
    ramps.layout = options.layout;
    ramps.table = *table;
    return ramps;
  }
  const bool onPalette = image.Image().Indexed();
  TFoundRamps found =
      onPalette ? FindRampsOnPalette(image, alphaMask) : FindRamps(image, alphaMask);
  ramps.found = true;
  ramps.layout = std::move(found.layout);
  ramps.loose = std::move(found.loose);
  ramps.entries = int(found.palette.colours.size());
  if (onPalette) {
    SnapshotPalette(image, ramps.table);
  } else {
    std::copy(found.palette.colours.begin(), found.palette.colours.end(), ramps.table.begin());
  }
  return ramps;
}

std::optional<TImageRamps> ImageRamps(const TLoadedFile& file, const RampOptions& options) {
  return ImageRamps(file.image, file.AlphaMask(), HasOwnPalette(file), file.name, options);
}

}  // namespace tinct
