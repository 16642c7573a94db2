#include "app/main_window.h"

namespace tinct {

void TfrmMain::rgClick() {}

void TfrmMain::btnAtoBClick() {}

}  // namespace tinct
