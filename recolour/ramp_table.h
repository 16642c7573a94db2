#pragma once

#include <optional>
#include <string>

#include "palette/palette_file.h"
#include "recolour/palette_table.h"
#include "recolour/ramp_layout.h"

namespace tinct {

class TBitmap;
struct TLoadedFile;

// What names the colours of a swap, and where the colours of an image without a palette of its
// own come from. The window and every command that swaps share it.
struct RampOptions {
  std::string rampsFile;  // a layout file; empty for the built-in layout; kFoundRamps
  bool found = false;     // rampsFile is kFoundRamps: every image's ramps are found in it
  TRampLayout layout = TRampLayout::BuiltIn();
  std::string paletteFile;  // empty when there is none
  std::optional<TPaletteFile> palette;
};

// The --ramps value that asks for each image's own ramps, found in its colours.
inline constexpr const char* kFoundRamps = "found";

// Reads the files `options` names into its layout and palette. A bad file, or a palette too short
// for the layout, fails with an Exception whose text names the file.
void LoadRampFiles(RampOptions& options);

// Whether the file carries a palette of its own: a palette PNG or an indexed BMP. A grey PNG is
// read onto a ramp of greys, which is no palette of the file's.
bool HasOwnPalette(const TLoadedFile& file);

// The colours the file's ramps take, as the window's table holds them after a snapshot: the
// file's own palette, else the palette file's colours, else (a grey PNG) its ramp of greys, as
// the window takes it; nothing for a true-colour file without a palette file. Fails naming the
// layout's line when a layout of one's own reaches past the palette it is applied to.
std::optional<TPaletteTable> RampTable(const TLoadedFile& file, const RampOptions& options);
// The same for an image read from the file `name`, or made from one: `ownPalette` is what
// HasOwnPalette said of that file.
std::optional<TPaletteTable> RampTable(const TBitmap& image, bool ownPalette,
                                       const std::string& name, const RampOptions& options);

// Whether an image is swapped through the ramps found in it: when asked (--ramps found), and for
// an image with no palette (RGB, RGBA, grey with alpha, a direct-colour BMP) when neither a
// layout nor a palette file is given. `ownPalette` is what HasOwnPalette said of its file.
bool UsesFoundRamps(const TBitmap& image, bool ownPalette, const RampOptions& options);

// The ramps a swap of one image goes through: their layout and the colours its entries name.
struct TImageRamps {
  TRampLayout layout;
  TPaletteTable table{};
  bool found = false;         // found in the image (UsesFoundRamps)
  std::vector<TColor> loose;  // found: the colours in no ramp
  int entries = 0;  // found: the table's entries the found palette fills (TFoundRamps::palette)
};

// The image's ramps: found in it (an image with a palette of its own gets ramps that name its
// entries), else `options.layout` over RampTable; nothing where RampTable gives nothing.
// `alphaMask` (a PNG's 8-bit mask, or null) hides pixels from the finder. The finder's failure
// (too many colours) is an Exception.
std::optional<TImageRamps> ImageRamps(const TBitmap& image, const TBitmap* alphaMask,
                                      bool ownPalette, const std::string& name,
                                      const RampOptions& options);
std::optional<TImageRamps> ImageRamps(const TLoadedFile& file, const RampOptions& options);

}  // namespace tinct
