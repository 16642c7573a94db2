#pragma once

#include <string>

#include "png/png_open.h"

namespace tinct {

class TBitmap;

// Loads the file the way the open command does (BMP through a picture, PNG through the PNG
// branch) and makes `dest` share the image. Names the open command passes over fail with a
// message saying so. `alphaMask`, when given, gets a PNG file's alpha mask (LoadPngInto), and
// is made empty for a BMP file.
void LoadAsOpenCommand(const std::string& name, TBitmap& dest, TBitmap* alphaMask = nullptr);

// Writes a copy of `image` as a BMP file the way the save command does. An empty image is
// refused with kNothingToWrite and no file is made, as the window refuses to save one.
inline constexpr const char* kNothingToWrite = "保存する画像がありません。";
void SaveAsSaveCommand(const TBitmap& image, const std::string& name);

}  // namespace tinct
