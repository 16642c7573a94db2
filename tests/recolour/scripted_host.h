#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image/bitmap.h"
#include "recolour/recolour_host.h"

namespace tinct::test {

// Stands in for the window: records what the user would see and runs a script at each dispatch.
class ScriptedHost : public TRecolourHost {
 public:
  int source = 0;
  int target = 0;
  std::optional<TColor> other;  // a colour target in place of `target`
  // Asked at every point the pass offers; the answer decides whether a real dispatch runs.
  std::function<bool(int64_t ask)> due = [](int64_t) { return true; };
  // Runs inside each real dispatch, numbered from 1.
  std::function<void(int dispatch)> onDispatch;

  std::string stopCaption = "aa";
  std::string progressText = "aa";
  std::vector<std::string> texts;  // every progress text set, in order
  std::vector<std::string> messages;
  int32_t maximum = 100;
  int32_t position = 0;
  bool panelVisible = false;
  bool labelVisible = false;
  bool panelShownDuringPass = false;
  int dispatches = 0;
  int64_t asks = 0;
  int completions = 0;
  TBitmap result;

  int SourceColour() override { return source; }
  int TargetColour() override { return target; }
  std::optional<TColor> OtherColour() override { return other; }
  bool DispatchDue() override { return due(asks++); }
  void ProcessMessages() override {
    ++dispatches;
    panelShownDuringPass = panelShownDuringPass || (panelVisible && labelVisible);
    if (onDispatch) onDispatch(dispatches);
  }
  std::string StopCaption() override { return stopCaption; }
  void SetStopCaption(const std::string& caption) override { stopCaption = caption; }
  void SetWaitPanelVisible(bool visible) override { panelVisible = visible; }
  void SetProgressLabelVisible(bool visible) override { labelVisible = visible; }
  void SetProgressText(const std::string& text) override {
    progressText = text;
    texts.push_back(text);
  }
  void SetProgressMaximum(int32_t m) override { maximum = m; }
  int32_t ProgressMaximum() override { return maximum; }
  void SetProgressPosition(int32_t p) override { position = p; }
  int32_t ProgressPosition() override { return position; }
  void PassCompleted(const TBitmap& bitmap) override {
    ++completions;
    result.Assign(&bitmap);
  }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
};

// How often the host lets a real dispatch run: at every comparison, as the window would without
// any shortcut; never (the pass works through whole runs); or at irregular points in between.
enum class DispatchMode { EveryComparison, Never, Irregular };

inline std::function<bool(int64_t)> DueFor(DispatchMode mode) {
  switch (mode) {
    case DispatchMode::EveryComparison:
      return [](int64_t) { return true; };
    case DispatchMode::Never:
      return [](int64_t) { return false; };
    case DispatchMode::Irregular:
      return [](int64_t ask) { return ask % 7 == 3 || ask % 11 == 0; };
  }
  return nullptr;
}

}  // namespace tinct::test
