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
  std::string rampsFile;  // a layout file; empty for the built-in layout
  TRampLayout layout = TRampLayout::BuiltIn();
  std::string paletteFile;  // empty when there is none
  std::optional<TPaletteFile> palette;
};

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

}  // namespace tinct
