#include "cli/open_file.h"

#include "image/bitmap.h"
#include "image/exceptions.h"
#include "image/picture.h"
#include "png/png_open.h"

namespace tinct {

OpenKind OpenKindOf(const std::string& name) {
  auto endsWith = [&](const char* ext) {
    const std::string e(ext);
    return name.size() >= e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
  };
  if (endsWith(".bmp") || endsWith(".BMP")) return OpenKind::Bmp;
  if (endsWith(".png") || endsWith(".PNG")) return OpenKind::Png;
  return OpenKind::None;
}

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

}  // namespace tinct
