#include "app/file_commands.h"
#include "app/main_window.h"
#include "image/scope_exit.h"
#include "png/image_file.h"
#include "recolour/palette_table.h"
#include "recolour/ramp_table.h"
#include "recolour/recolour_pass.h"

namespace tinct {

int TfrmMain::SourceColour() {
  return cmbBefore->currentIndex();
}
int TfrmMain::TargetColour() {
  return cmbAfter->currentIndex();
}

bool TfrmMain::DispatchDue() {
  return platform_.events.DispatchDue();
}
void TfrmMain::ProcessMessages() {
  platform_.events.ProcessMessages();
}

std::string TfrmMain::StopCaption() {
  return lblStop->text().toStdString();
}
void TfrmMain::SetStopCaption(const std::string& caption) {
  lblStop->setText(QString::fromStdString(caption));
}

void TfrmMain::SetWaitPanelVisible(bool visible) {
  if (visible) Panel_Wait->raise();
  Panel_Wait->setVisible(visible);
}

void TfrmMain::SetProgressLabelVisible(bool visible) {
  lbl->setVisible(visible);
}
void TfrmMain::SetProgressText(const std::string& text) {
  lbl->setText(QString::fromStdString(text));
}

void TfrmMain::SetProgressMaximum(int32_t maximum) {
  pBar->setMaximum(maximum);
}
int32_t TfrmMain::ProgressMaximum() {
  return pBar->maximum();
}
void TfrmMain::SetProgressPosition(int32_t position) {
  // The bar would repaint itself at once on a visible change; the pass has it painted at its
  // next dispatch instead, with everything else that changed.
  pBar->setUpdatesEnabled(false);
  pBar->setValue(position);
  pBar->setUpdatesEnabled(true);
}
int32_t TfrmMain::ProgressPosition() {
  return pBar->value();
}

void TfrmMain::PassCompleted(const TBitmap& result) {
  TBitmap* buffer = ResultBuffer();
  if (!buffer) return;  // a window closed before the pass began has nothing to show it in
  // Both the "After" view and the result buffer hold the unscaled result, then the view is
  // replaced by its scaled copy.
  imgAfter->Picture().Assign(&result);
  buffer->Assign(imgAfter->Picture().Graphic());
  resultAlphaSource_ = beforeAlphaSource_;
  ShowResultZoomed();
}

void TfrmMain::ShowMessage(const std::string& text) {
  // A pass stopped by closing the window ends without a word.
  if (closeAfterPass_) return;
  platform_.messages.ShowMessage(text);
}

void TfrmMain::btnChangeClick() {
  if (PassRunning()) return;  // a second convert reached from inside the pass's dispatch
  if (imgBefore->Picture().Bitmap().Empty()) {
    // A pass over nothing would announce a completed conversion with nothing to save.
    platform_.messages.ShowMessage(kNothingToConvert);
    return;
  }
  const ScopeExit end([this] {
    retiredPass_.reset();
    retiredRamps_.reset();
    // The close asked for during the pass goes ahead now that nothing writes the buffer.
    if (closeAfterPass_) {
      closeAfterPass_ = false;
      close();
    }
  });
  if (rampOptions_) TakeRampColours();
  // A wholly transparent pixel shows no colour, so no swap takes it: as tinct-cli leaves it.
  pass_->SetHiddenPixels(beforeAlphaSource_ ? PixelAlphaMask(*beforeAlphaSource_) : nullptr);
  pass_->SetOwnPalette(beforeOwnPalette_);
  pass_->Run(imgBefore->Picture().Bitmap());
}

void TfrmMain::SnapshotPaletteTable(const TBitmap& bitmap) {
  SnapshotPalette(bitmap, paletteTable_);
}

void TfrmMain::lblStopClick() {
  lblStop->setText(QString::fromUtf8(kStopMarker));
}

}  // namespace tinct
