#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/platform.h"
#include "app/window_controls.h"

namespace tinct {

// Answers each dialogue from a script (nullopt = the user cancels) and records what was asked.
class TScriptedDialogs : public TFileDialogs {
 public:
  std::deque<std::optional<std::string>> answers;
  std::vector<TDialogSpec> asked;
  // The colour dialogue's answers, and the colour it was opened on each time.
  std::deque<std::optional<TColor>> colours;
  std::vector<TColor> coloursAsked;

  std::optional<TColor> ChooseColour(TColor initial) override {
    coloursAsked.push_back(initial);
    if (colours.empty()) return std::nullopt;
    auto answer = colours.front();
    colours.pop_front();
    return answer;
  }

  std::optional<std::string> Execute(const TDialogSpec& dialog) override {
    asked.push_back(dialog);
    if (answers.empty()) return std::nullopt;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

// Records every message the user would have seen.
class TRecordedMessages : public TMessageBoxes {
 public:
  std::vector<std::string> shown;
  void ShowMessage(const std::string& text) override { shown.push_back(text); }
};

// Counts dispatches and lets a test act at the n-th one (for example, click the stop label).
class TScriptedDispatch : public TEventDispatch {
 public:
  int calls = 0;
  std::function<void(int call)> onCall;
  // False lets a pass over a large image run in bulk, without a dispatch at every point.
  bool due = true;
  bool DispatchDue() override { return due; }
  void ProcessMessages() override {
    ++calls;
    if (onCall) onCall(calls);
  }
};

// A main window on scripted services.
struct TScriptedWindow {
  TScriptedDialogs dialogs;
  TRecordedMessages messages;
  TScriptedDispatch events;
  std::unique_ptr<TfrmMain> form = std::make_unique<TfrmMain>(TPlatform{dialogs, messages, events});
  TWindowControls ui{*form};
};

}  // namespace tinct
