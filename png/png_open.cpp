#include "png/png_open.h"

#include "image/bitmap.h"
#include "image/picture.h"
#include "png/orb_png.h"

namespace tinct {

void LoadPngInto(const std::string& name, TBitmap& dest) {
  TOrbPNG png;
  TBitmap bitmap;
  png.LoadFromFile(name);
  bitmap.Assign(&png);
  dest.Assign(&bitmap);
}

void RegisterPngFormat() {
  TPicture::RegisterFileFormat("PNG", "PNG Format", TOrbPNG::kClass);
}

void UnregisterPngFormat() {
  TPicture::UnregisterGraphicClass(TOrbPNG::kClass);
}

}  // namespace tinct
