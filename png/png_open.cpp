/*
 * Sorts file names by extension for the open command, decodes PNG files into bitmaps through
 * TOrbPNG and registers that class with the picture registry.
 */
#include "png/png_open.h"

#include <string_view>

#include "image/bitmap.h"
#include "image/picture.h"
#include "png/orb_png.h"

namespace tinct {

OpenKind OpenKindOf(const std::string& name) {
  auto endsWith = [&](std::string_view ext) {
    return name.size() >= ext.size() &&
           name.compare(name.size() - ext.size(), ext.size(), ext) == 0;
  };
  if (endsWith(".bmp") || endsWith(".BMP")) return OpenKind::Bmp;
  if (endsWith(".png") || endsWith(".PNG")) return OpenKind::Png;
  return OpenKind::None;
}

void LoadPngInto(const std::string& name, TBitmap& dest, TBitmap* alphaMask) {
  TOrbPNG png;
  TBitmap bitmap;
  // The file is decoded into a local graphic first, so a load that throws leaves dest and
  // alphaMask untouched.
  png.LoadFromFile(name);
  bitmap.Assign(&png);
  dest.Assign(&bitmap);
  if (alphaMask) alphaMask->Assign(png.HasAlpha ? png.AlphaBitmap.get() : nullptr);
}

void RegisterPngFormat() {
  TPicture::RegisterFileFormat("PNG", "PNG Format", TOrbPNG::kClass);
}

void UnregisterPngFormat() {
  TPicture::UnregisterGraphicClass(TOrbPNG::kClass);
}

}  // namespace tinct
