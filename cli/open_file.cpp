#include "cli/open_file.h"

#include "image/bitmap.h"
#include "image/exceptions.h"
#include "image/picture.h"
#include "png/png_open.h"

namespace tinct {

void LoadAsOpenCommand(const std::string& name, TBitmap& dest, TBitmap* alphaMask) {
  switch (OpenKindOf(name)) {
    case OpenKind::Bmp: {
      TPicture picture;
      picture.LoadFromFile(name);
      dest.Assign(&picture.Bitmap());
      if (alphaMask) alphaMask->Assign(nullptr);
      return;
    }
    case OpenKind::Png:
      LoadPngInto(name, dest, alphaMask);
      return;
    case OpenKind::None:
      break;
  }
  throw Exception(name + ": not a .bmp, .BMP, .png or .PNG file");
}

void SaveAsSaveCommand(const TBitmap& image, const std::string& name) {
  if (image.Empty()) throw Exception(kNothingToWrite);
  // BMP bytes under a PNG name would be refused by the next open of that file, and could
  // replace a PNG the user still has only in that one file.
  if (OpenKindOf(name) == OpenKind::Png)
    throw Exception(name + ": not written: the output is a BMP file, and the name is a PNG's");
  TBitmap copy;
  copy.Assign(&image);
  copy.SaveToFile(name);
}

}  // namespace tinct
