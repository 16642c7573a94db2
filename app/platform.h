#pragma once

#include <optional>
#include <string>

#include "image/color.h"

namespace tinct {

enum class TDialogKind { Open, Save };

// What a file dialogue is asked to show: the filter in "description|patterns|..." form, the
// extension the dialogue gives a typed name that has none, and which of the filter's
// description-and-patterns pairs it opens on (0 the first). A save dialogue gives a typed name
// the extension of the filter chosen in it, once the user chooses another.
struct TDialogSpec {
  TDialogKind kind = TDialogKind::Open;
  std::string filter;
  std::string defaultExt;
  int selectedFilter = 0;
};

// Runs the open and save dialogues, and the toolkit's colour dialogue.
class TFileDialogs {
 public:
  virtual ~TFileDialogs() = default;
  // The chosen file name, or nullopt when the user cancels.
  virtual std::optional<std::string> Execute(const TDialogSpec& dialog) = 0;
  // The colour chosen, starting from `initial`, or nullopt when the user cancels.
  virtual std::optional<TColor> ChooseColour(TColor initial) = 0;
};

// The modal message box: one text under the application's title and a single OK button.
class TMessageBoxes {
 public:
  virtual ~TMessageBoxes() = default;
  virtual void ShowMessage(const std::string& text) = 0;
};

// Lets the events that are waiting run, so that long work keeps the window alive.
class TEventDispatch {
 public:
  virtual ~TEventDispatch() = default;
  virtual void ProcessMessages() = 0;
  // Whether long work should stop for a real dispatch now. Between two due points nothing that
  // events could change is read, so the work may go on in bulk; a scripted dispatch is always
  // due, which keeps every dispatch point of the work observable.
  virtual bool DispatchDue() { return true; }
};

// The three services the main window is given; they outlive the window.
struct TPlatform {
  TFileDialogs& dialogs;
  TMessageBoxes& messages;
  TEventDispatch& events;
};

}  // namespace tinct
