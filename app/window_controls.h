#pragma once

#include "app/main_window.h"

namespace tinct {

// The window's controls for code that drives the window from outside as a user would (tests,
// benchmarks). The window keeps them to itself; these are found by the names the stored layout
// gives them, into the fields the window itself uses.
struct TWindowControls : Ui::TfrmMainLayout {
  explicit TWindowControls(TfrmMain& form);
};

}  // namespace tinct
