#pragma once

#include "recolour/recolour_host.h"

namespace tinct {

class TfrmMain;

// The window as the recolouring pass sees it: the two colour lists, the stop label, the wait
// panel with its progress bar and label, the "After" view and the result buffer.
class TWindowPassHost : public TRecolourHost {
 public:
  explicit TWindowPassHost(TfrmMain& window) : window_(window) {}

  int SourceColour() override;
  int TargetColour() override;
  bool DispatchDue() override;
  void ProcessMessages() override;
  std::string StopCaption() override;
  void SetStopCaption(const std::string& caption) override;
  void SetWaitPanelVisible(bool visible) override;
  void SetProgressLabelVisible(bool visible) override;
  void SetProgressText(const std::string& text) override;
  void SetProgressMaximum(int32_t maximum) override;
  int32_t ProgressMaximum() override;
  void SetProgressPosition(int32_t position) override;
  int32_t ProgressPosition() override;
  void PassCompleted(const TBitmap& result) override;
  void ShowMessage(const std::string& text) override;

 private:
  TfrmMain& window_;
};

}  // namespace tinct
