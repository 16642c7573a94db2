#pragma once

#include <string>

namespace tinct {

class TBitmap;

// Which reader the open command hands a file name to: exactly ".bmp"/".BMP" and ".png"/".PNG";
// every other name is passed over.
enum class OpenKind { Bmp, Png, None };
OpenKind OpenKindOf(const std::string& name);

// The open command's PNG branch: decodes the named PNG file and makes `dest` share the decoded
// image. A failure passes on and leaves `dest` as it was. `alphaMask`, when given, shares the
// file's 8-bit alpha mask (0 opaque, 255 transparent), or is made empty when it has none.
void LoadPngInto(const std::string& name, TBitmap& dest, TBitmap* alphaMask = nullptr);

// Adds and removes the registry entry "png" for the PNG graphic.
void RegisterPngFormat();
void UnregisterPngFormat();

}  // namespace tinct
