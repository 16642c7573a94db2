#include "app/file_commands.h"

#include "app/main_window.h"
#include "image/picture.h"
#include "png/png_open.h"
#include "png/png_save.h"

namespace tinct {

void TfrmMain::btnBeforeClick() {
  const auto name = platform_.dialogs.Execute(od);
  if (!name) return;
  // Any name but the four exact spellings is passed over without a word.
  switch (OpenKindOf(*name)) {
    case OpenKind::Bmp:
      imgBefore->Picture().LoadFromFile(*name);
      lastOpenedPng_ = false;
      break;
    case OpenKind::Png:
      LoadPngInto(*name, imgBefore->Picture().Bitmap());
      lastOpenedPng_ = true;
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
  const auto name = platform_.dialogs.Execute(SaveDialogSpec());
  if (!name) return;
  if (OpenKindOf(*name) == OpenKind::Png)
    SaveBitmapAsPng(copy, *name, TPngSaveOptions{.stampTime = true});
  else
    copy.SaveToFile(*name);
}

TDialogSpec TfrmMain::SaveDialogSpec() const {
  TDialogSpec dialog = sd;
  if (lastOpenedPng_) {
    dialog.selectedFilter = 1;
    dialog.defaultExt = "*.png";
  }
  return dialog;
}

void TfrmMain::btnCloseClick() {
  close();
}

}  // namespace tinct
