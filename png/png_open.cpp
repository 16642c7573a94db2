#include "png/png_open.h"

#include "image/exceptions.h"

namespace tinct {

// Until the PNG reader exists every PNG file is refused.
void LoadPngInto(const std::string&, TBitmap&) {
  throw EInvalidGraphic("PNG LoadStream: Not PNG Format");
}

void RegisterPngFormat() {}
void UnregisterPngFormat() {}

}  // namespace tinct
