/*
 * Turns the save options into settings on a TOrbPNG and writes it as a PNG file.
 */
#include "png/png_save.h"

#include "image/stream.h"
#include "png/encode/png_writer.h"
#include "png/orb_png.h"

namespace tinct {

void SavePngFile(TOrbPNG& png, const std::string& name, const TPngSaveOptions& options) {
  png.StampTime = options.stampTime;
  if (options.smallest) {
    const auto candidates = BestCompressions();
    // The smallest-file search writes with its own candidates and leaves the graphic's RowFilter
    // as it was.
    SaveFileReplacing(name, [&](TStream& stream) { WriteSmallestPng(png, stream, candidates); });
    return;
  }
  png.RowFilter = rfByImageKind;
  png.SaveToFile(name);
}

void SaveBitmapAsPng(const TBitmap& image, const std::string& name,
                     const TPngSaveOptions& options) {
  TOrbPNG png;
  png.Assign(&image);
  // Clearing gAMA and the construction-time ModificationTime leaves tIME to options.stampTime
  // alone.
  png.Gamma = 0;
  png.ModificationTime = {};
  SavePngFile(png, name, options);
}

}  // namespace tinct
