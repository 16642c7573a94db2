#pragma once

#include <string>

namespace tinct {

class TBitmap;

// Which reader the window's open command hands a file name to: only these exact extensions.
enum class OpenKind { Bmp, Png, None };
OpenKind OpenKindOf(const std::string& name);

// Loads the file the way the open command does (BMP through a picture, PNG through the PNG
// branch) and makes `dest` share the image. Names the open command passes over fail with a
// message saying so.
void LoadAsOpenCommand(const std::string& name, TBitmap& dest);

}  // namespace tinct
