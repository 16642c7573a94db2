#include "cli/open_file.h"

#include "image/bitmap.h"
#include "image/exceptions.h"
#include "image/picture.h"
#include "png/png_open.h"

namespace tinct {

void LoadAsOpenCommand(const std::string& name, TBitmap& dest) {
  switch (OpenKindOf(name)) {
    case OpenKind::Bmp: {
      TPicture picture;
      picture.LoadFromFile(name);
      dest.Assign(&picture.Bitmap());
      return;
    }
    case OpenKind::Png:
      LoadPngInto(name, dest);
      return;
    case OpenKind::None:
      break;
  }
  throw Exception(name + ": not a .bmp, .BMP, .png or .PNG file");
}

void SaveAsSaveCommand(const TBitmap& image, const std::string& name) {
  if (image.Empty()) throw Exception(kNothingToWrite);
  TBitmap copy;
  copy.Assign(&image);
  copy.SaveToFile(name);
}

}  // namespace tinct
