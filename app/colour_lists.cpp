/*
 * Builds the captions and swatch colours of the two colour lists, from the built-in ramp colours
 * or from a layout's ramps, and puts them into a QComboBox. The Items functions only make vectors.
 * FillColourList replaces a list's rows and AddOtherColourItem appends one more. RepaintSwatches
 * changes icons in place, matching items to rows by index.
 */
#include "app/colour_lists.h"

#include <QComboBox>
#include <QIcon>
#include <QPixmap>

#include "recolour/ramp.h"
#include "recolour/ramp_layout.h"

namespace tinct {

namespace {

// A new QPixmap's pixels are undefined, so it is always filled; an item that is not coloured gets
// a transparent fill and shows as a clear box.
QIcon Swatch(const TColourItem& item) {
  QPixmap swatch(16, 16);
  swatch.fill(item.coloured ? QColor(item.red, item.green, item.blue) : QColor(Qt::transparent));
  return QIcon(swatch);
}

}  // namespace

std::vector<TColourItem> BuiltInColourItems() {
  std::vector<TColourItem> items;
  for (const TRampColour& colour : kRampColours)
    items.push_back({std::string(colour.caption), colour.red, colour.green, colour.blue});
  return items;
}

std::vector<TColourItem> LayoutColourItems(const TRampLayout& layout,
                                           std::span<const TPaletteEntry> colours) {
  std::vector<TColourItem> items;
  for (const TRamp& ramp : layout.Ramps()) {
    TColourItem item{ramp.caption};
    // The middle shade is entry size()/2: five entries give index 2, and four entries also give
    // index 2, the upper of the two middles. The entry's value is an index into `colours`.
    const size_t middle = size_t(ramp.entries[ramp.entries.size() / 2]);
    // A middle entry of 200 against 16 colours gives a clear swatch instead of a read past the
    // span.
    item.coloured = middle < colours.size();
    if (item.coloured) {
      item.red = colours[middle].red;
      item.green = colours[middle].green;
      item.blue = colours[middle].blue;
    }
    items.push_back(item);
  }
  return items;
}

void FillColourList(QComboBox& list, const std::vector<TColourItem>& items) {
  list.clear();
  for (const TColourItem& item : items) {
    list.addItem(Swatch(item), QString::fromStdString(item.caption));
    // Rows of the open list are 16 pixels high, the swatch's own height.
    list.setItemData(list.count() - 1, QSize(0, 16), Qt::SizeHintRole);
  }
}

void AddOtherColourItem(QComboBox& list, std::optional<TColor> colour) {
  TColourItem item{kOtherColourCaption};
  item.coloured = colour.has_value();
  if (colour) {
    item.red = RedOf(*colour);
    item.green = GreenOf(*colour);
    item.blue = BlueOf(*colour);
  }
  list.addItem(Swatch(item), QString::fromUtf8(kOtherColourCaption));
  // The row gets the same 16-pixel height as the rows FillColourList adds, so the extra row
  // matches them.
  list.setItemData(list.count() - 1, QSize(0, 16), Qt::SizeHintRole);
}

void RepaintSwatches(QComboBox& list, const std::vector<TColourItem>& items) {
  // Stops at the shorter of the two. The "After" list holds one more row than `items`, so its last
  // row keeps its own swatch.
  for (int k = 0; k < list.count() && size_t(k) < items.size(); ++k)
    list.setItemIcon(k, Swatch(items[size_t(k)]));
}

}  // namespace tinct
