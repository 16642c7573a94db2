#include "app/colour_lists.h"

#include <QComboBox>
#include <QIcon>
#include <QPixmap>

#include "recolour/ramp.h"

namespace tinct {

std::vector<TColourItem> BuiltInColourItems() {
  std::vector<TColourItem> items;
  for (const TRampColour& colour : kRampColours)
    items.push_back({std::string(colour.caption), colour.red, colour.green, colour.blue});
  return items;
}

void FillColourList(QComboBox& list, const std::vector<TColourItem>& items) {
  list.clear();
  for (const TColourItem& item : items) {
    QPixmap swatch(16, 16);
    swatch.fill(QColor(item.red, item.green, item.blue));
    list.addItem(QIcon(swatch), QString::fromStdString(item.caption));
    // Rows of the open list are 16 pixels high, the swatch's own height.
    list.setItemData(list.count() - 1, QSize(0, 16), Qt::SizeHintRole);
  }
}

}  // namespace tinct
