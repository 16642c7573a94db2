#include "app/file_commands.h"

#include "app/main_window.h"
#include "png/image_file.h"

namespace tinct {

void TfrmMain::btnBeforeClick() {
  const auto name = platform_.dialogs.Execute(od);
  // Any name but the four exact spellings is passed over without a word.
  if (!name || ImageFormatOf(*name) == ImageFormat::None) return;
  TLoadedFile file;
  LoadByName(*name, file);
  imgBefore->Picture().Bitmap().Assign(&file.image);
  lastOpenedPng_ = file.png != nullptr;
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
  SaveByName(copy, nullptr, *name, TPngSaveOptions{.stampTime = true});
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
