#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QComboBox;

namespace tinct {

// One item of the two colour lists: the caption shown and the colour of its 16 x 16 swatch.
// Item k stands for ramp k of the layout the pass swaps.
struct TColourItem {
  std::string caption;
  uint8_t red = 0, green = 0, blue = 0;
};

// The thirteen named colours with their own swatches.
std::vector<TColourItem> BuiltInColourItems();

// Replaces the items of `list` by `items`, each with its swatch, 16 pixels high.
void FillColourList(QComboBox& list, const std::vector<TColourItem>& items);

}  // namespace tinct
