#pragma once

#include <string>

namespace tinct {

class TBitmap;

// The open command's PNG branch: decodes the named PNG file and makes `dest` share the decoded
// image. A failure passes on and leaves `dest` as it was.
void LoadPngInto(const std::string& name, TBitmap& dest);

// Adds and removes the registry entry "png" for the PNG graphic.
void RegisterPngFormat();
void UnregisterPngFormat();

}  // namespace tinct
