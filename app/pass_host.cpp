#include "app/pass_host.h"

#include "app/main_window.h"
#include "recolour/palette_table.h"
#include "recolour/recolour_pass.h"

namespace tinct {

int TWindowPassHost::SourceColour() {
  return window_.cmbBefore->currentIndex();
}
int TWindowPassHost::TargetColour() {
  return window_.cmbAfter->currentIndex();
}

bool TWindowPassHost::DispatchDue() {
  return window_.platform_.events.DispatchDue();
}
void TWindowPassHost::ProcessMessages() {
  window_.platform_.events.ProcessMessages();
}

std::string TWindowPassHost::StopCaption() {
  return window_.lblStop->text().toStdString();
}
void TWindowPassHost::SetStopCaption(const std::string& caption) {
  window_.lblStop->setText(QString::fromStdString(caption));
}

void TWindowPassHost::SetWaitPanelVisible(bool visible) {
  if (visible) window_.Panel_Wait->raise();
  window_.Panel_Wait->setVisible(visible);
}

void TWindowPassHost::SetProgressLabelVisible(bool visible) {
  window_.lbl->setVisible(visible);
}
void TWindowPassHost::SetProgressText(const std::string& text) {
  window_.lbl->setText(QString::fromStdString(text));
}

void TWindowPassHost::SetProgressMaximum(int32_t maximum) {
  window_.pBar->setMaximum(maximum);
}
int32_t TWindowPassHost::ProgressMaximum() {
  return window_.pBar->maximum();
}
void TWindowPassHost::SetProgressPosition(int32_t position) {
  // The bar would repaint itself at once on a visible change; the pass has it painted at its
  // next dispatch instead, with everything else that changed.
  window_.pBar->setUpdatesEnabled(false);
  window_.pBar->setValue(position);
  window_.pBar->setUpdatesEnabled(true);
}
int32_t TWindowPassHost::ProgressPosition() {
  return window_.pBar->value();
}

void TWindowPassHost::PassCompleted(const TBitmap& result) {
  TBitmap* buffer = window_.ResultBuffer();
  if (!buffer) return;  // a window closed before the pass began has nothing to show it in
  // Both the "After" view and the result buffer hold the unscaled result, then the view is
  // replaced by its scaled copy.
  window_.imgAfter->Picture().Assign(&result);
  buffer->Assign(window_.imgAfter->Picture().Graphic());
  window_.ShowZoomed(*buffer, window_.ZoomFactor());
}

void TWindowPassHost::ShowMessage(const std::string& text) {
  // A pass stopped by closing the window ends without a word.
  if (window_.closeAfterPass_) return;
  window_.platform_.messages.ShowMessage(text);
}

void TfrmMain::btnChangeClick() {
  if (pass_->Running()) return;  // a second convert reached from inside the pass's dispatch
  passRunning_ = true;
  struct EndOfPass {
    TfrmMain& window;
    ~EndOfPass() {
      window.passRunning_ = false;
      // The close asked for during the pass goes ahead now that nothing writes the buffer.
      if (window.closeAfterPass_) {
        window.closeAfterPass_ = false;
        window.close();
      }
    }
  } end{*this};
  pass_->Run(imgBefore->Picture().Bitmap());
}

void TfrmMain::SnapshotPalette(const TBitmap& bitmap) {
  tinct::SnapshotPalette(bitmap, paletteTable_);
}

void TfrmMain::lblStopClick() {
  lblStop->setText(QString::fromUtf8(kStopMarker));
}

}  // namespace tinct
