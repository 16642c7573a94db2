#pragma once

#include <memory>

#include "image/bitmap_image.h"

namespace tinct {

class TStream;

// Reads a BMP file from the stream's position to its end. No bytes left gives an empty image.
// Fails with EInvalidGraphic ("ビットマップイメージが不正です") for data it cannot accept and
// with EReadError when the headers, masks or colour table run past the end.
std::unique_ptr<TBitmapImage> ReadBmp(TStream& stream);

// Writes the image as a BMP file (nothing at all for an image without pixels).
void WriteBmp(const TBitmapImage& image, TStream& stream);

}  // namespace tinct
