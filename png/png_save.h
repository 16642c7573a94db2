#pragma once

#include <string>

namespace tinct {

class TBitmap;
class TOrbPNG;

// How the saving commands (the window's save, tinct-cli) encode a PNG file.
struct TPngSaveOptions {
  // tIME with the time of saving; off, the graphic's ModificationTime (none when it is unset).
  bool stampTime = false;
  // The smallest file of BestCompressions() instead of the row filters by image kind.
  bool smallest = false;
};

// Sets the graphic's row filters and StampTime as `options` say and writes it. The file is
// replaced only once the image is written whole.
void SavePngFile(TOrbPNG& png, const std::string& name, const TPngSaveOptions& options);

// Writes a Bitmap that was not read from a PNG file: palette, indices and transparent colour as
// the Bitmap holds them, no gAMA, and tIME only when `options` stamps the time.
void SaveBitmapAsPng(const TBitmap& image, const std::string& name, const TPngSaveOptions& options);

}  // namespace tinct
