#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/color.h"

class QComboBox;

namespace tinct {

class TRampLayout;

// One item of the two colour lists: the caption shown and the colour of its 16 x 16 swatch.
// Item k stands for ramp k of the layout the pass swaps.
struct TColourItem {
  std::string caption;
  uint8_t red = 0, green = 0, blue = 0;
  // Off while the ramp's colours are not known: the swatch is left clear.
  bool coloured = true;
};

// The thirteen named colours with their own swatches.
std::vector<TColourItem> BuiltInColourItems();

// The layout's ramps, each under its caption, with the middle shade's entry of `colours` as its
// swatch; a ramp whose middle shade lies past `colours` has a clear one.
std::vector<TColourItem> LayoutColourItems(const TRampLayout& layout,
                                           std::span<const TPaletteEntry> colours);

// The last item of the "After" list: it opens the colour dialogue, and the colour chosen there is
// the target, shown as its swatch.
inline constexpr const char* kOtherColourCaption = "その他の色…";
// Adds that item to `list`, with `colour` as its swatch (clear while none is chosen).
void AddOtherColourItem(QComboBox& list, std::optional<TColor> colour);

// Replaces the items of `list` by `items`, each with its swatch, 16 pixels high.
void FillColourList(QComboBox& list, const std::vector<TColourItem>& items);
// Repaints the swatches of the items `list` holds, keeping captions and the selection.
void RepaintSwatches(QComboBox& list, const std::vector<TColourItem>& items);

}  // namespace tinct
