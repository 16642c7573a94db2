#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "image/color.h"

namespace tinct {

class TBitmap;

// What a recolouring pass needs of the window that runs it. The window is the real host; the
// command line, the tests and the benchmark bring their own.
class TRecolourHost {
 public:
  virtual ~TRecolourHost() = default;

  // The current selections of the source and target colour lists, 0-12. Anything else counts
  // as no selection: a source matches nothing, a target writes nothing.
  virtual int SourceColour() = 0;
  virtual int TargetColour() = 0;
  // A colour chosen in place of a target ramp, or nothing. With one, the source ramp is swapped
  // for the ramp RampOnColour builds on it, and TargetColour is not read.
  virtual std::optional<TColor> OtherColour() { return std::nullopt; }

  // Whether a real dispatch is due at this point of the pass: events are waiting or a frame's
  // time has passed since the last one. Between two due points nothing the pass reads can
  // change, which is what lets it work through whole runs of pixels at once.
  virtual bool DispatchDue() = 0;
  // Lets the pending events run; handlers (the stop label among them) may run inside.
  virtual void ProcessMessages() = 0;

  // The stop label, whose caption carries the abort request.
  virtual std::string StopCaption() = 0;
  virtual void SetStopCaption(const std::string& caption) = 0;

  virtual void SetWaitPanelVisible(bool visible) = 0;
  virtual void SetProgressLabelVisible(bool visible) = 0;
  virtual void SetProgressText(const std::string& text) = 0;
  virtual void SetProgressMaximum(int32_t maximum) = 0;
  virtual int32_t ProgressMaximum() = 0;
  virtual void SetProgressPosition(int32_t position) = 0;
  virtual int32_t ProgressPosition() = 0;

  // A completed pass hands over its unscaled result (the "After" view and the result buffer
  // take copies of it); a stopped pass never calls this.
  virtual void PassCompleted(const TBitmap& result) = 0;
  // The closing message, shown modally.
  virtual void ShowMessage(const std::string& text) = 0;
};

// A host without a window: it keeps the stop caption and the bar's numbers, never dispatches
// and shows nothing. The command line and the benchmarks add the selections and what they
// watch.
class TCustomRecolourHost : public TRecolourHost {
 public:
  bool DispatchDue() override { return false; }
  void ProcessMessages() override {}
  std::string StopCaption() override { return stopCaption_; }
  void SetStopCaption(const std::string& caption) override { stopCaption_ = caption; }
  void SetWaitPanelVisible(bool) override {}
  void SetProgressLabelVisible(bool) override {}
  void SetProgressText(const std::string&) override {}
  void SetProgressMaximum(int32_t maximum) override { progressMaximum_ = maximum; }
  int32_t ProgressMaximum() override { return progressMaximum_; }
  void SetProgressPosition(int32_t position) override { progressPosition_ = position; }
  int32_t ProgressPosition() override { return progressPosition_; }
  void PassCompleted(const TBitmap&) override {}
  void ShowMessage(const std::string&) override {}

 private:
  std::string stopCaption_;
  int32_t progressMaximum_ = 0;
  int32_t progressPosition_ = 0;
};

}  // namespace tinct
