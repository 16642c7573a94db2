#pragma once

#include <string>

#include "png/png_open.h"

namespace tinct {

class TBitmap;

// Loads the file the way the open command does (BMP through a picture, PNG through the PNG
// branch) and makes `dest` share the image. Names the open command passes over fail with a
// message saying so.
void LoadAsOpenCommand(const std::string& name, TBitmap& dest);

}  // namespace tinct
