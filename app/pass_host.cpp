#include "app/main_window.h"

namespace tinct {

void TfrmMain::btnChangeClick() {}

void TfrmMain::lblStopClick() {}

}  // namespace tinct
