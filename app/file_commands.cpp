#include "app/file_commands.h"

#include "app/main_window.h"
#include "image/picture.h"
#include "png/png_open.h"

namespace tinct {

void TfrmMain::btnBeforeClick() {
  const auto name = platform_.dialogs.Execute(od);
  if (!name) return;
  // Any name but the four exact spellings is passed over without a word.
  switch (OpenKindOf(*name)) {
    case OpenKind::Bmp:
      imgBefore->Picture().LoadFromFile(*name);
      break;
    case OpenKind::Png:
      LoadPngInto(*name, imgBefore->Picture().Bitmap());
      break;
    case OpenKind::None:
      break;
  }
}

void TfrmMain::btnSaveClick() {
  TBitmap copy;
  copy.Assign(resultBuffer_.get());
  if (copy.Empty()) {
    platform_.messages.ShowMessage(kNothingToSave);
    return;
  }
  const auto name = platform_.dialogs.Execute(sd);
  if (!name) return;
  copy.SaveToFile(*name);
}

void TfrmMain::btnCloseClick() {
  close();
}

}  // namespace tinct
