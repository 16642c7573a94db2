#include "app/file_commands.h"

#include "app/main_window.h"
#include "image/picture.h"
#include "png/png_open.h"

namespace tinct {

std::string ExtractFileExt(const std::string& name) {
  const size_t dot = name.rfind('.');
  const size_t slash = name.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return name.substr(dot);
}

void TfrmMain::btnBeforeClick() {
  const auto name = platform_.dialogs.Execute(od);
  if (!name) return;
  // Exactly these four spellings are read; any other name is passed over without a word.
  const std::string ext = ExtractFileExt(*name);
  if (ext == ".bmp" || ext == ".BMP") {
    imgBefore->Picture().LoadFromFile(*name);
  } else if (ext == ".png" || ext == ".PNG") {
    LoadPngInto(*name, imgBefore->Picture().Bitmap());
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
