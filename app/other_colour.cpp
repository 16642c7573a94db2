#include "app/main_window.h"

namespace tinct {

std::optional<TColor> TfrmMain::OtherColour() {
  if (!otherColour_ || cmbAfter->currentIndex() != cmbAfter->count() - 1) return std::nullopt;
  return otherColour_;
}

void TfrmMain::cmbAfterChanged(int index) {
  if (index >= 0 && index != cmbAfter->count() - 1) afterChoice_ = index;
}

void TfrmMain::cmbAfterActivated() {
  const int other = cmbAfter->count() - 1;
  if (cmbAfter->currentIndex() != other) return;
  // The dialogue opens on the colour last chosen, else on the colour the list showed before.
  const QColor shown = cmbAfter->itemIcon(afterChoice_).pixmap(16, 16).toImage().pixelColor(8, 8);
  const TColor initial = otherColour_.value_or(
      MakeColor(uint8_t(shown.red()), uint8_t(shown.green()), uint8_t(shown.blue())));
  const std::optional<TColor> chosen = platform_.dialogs.ChooseColour(initial);
  if (chosen) {
    otherColour_ = chosen;
    const int previous = afterChoice_;
    cmbAfter->removeItem(other);
    AddOtherColourItem(*cmbAfter, otherColour_);
    cmbAfter->setCurrentIndex(other);
    afterChoice_ = previous;
  } else if (!otherColour_) {
    cmbAfter->setCurrentIndex(afterChoice_);  // nothing chosen yet: the item stands for nothing
  }
}

}  // namespace tinct
