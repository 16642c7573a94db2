#pragma once

#include <memory>

#include "image/bitmap_image.h"

namespace tinct {

class TStream;

// What a run-length-encoded file becomes: the window's device-format image with the colour table
// as its palette (written back as the file was), or the 8- or 4-bit palette image it holds, its
// indices and colour table as the file has them.
enum class TRleRead { DeviceColour, Indices };

// Reads a BMP file from the stream's position to its end. No bytes left gives an empty image.
// Fails with EInvalidGraphic ("ビットマップイメージが不正です") for data it cannot accept and
// with EReadError when the headers, masks or colour table run past the end; either says why in
// its Reason(). Pixel data that end early leave the rest at 0, counted in missingRows.
std::unique_ptr<TBitmapImage> ReadBmp(TStream& stream, TRleRead rle = TRleRead::DeviceColour);

// Writes the image as a BMP file (nothing at all for an image without pixels).
void WriteBmp(const TBitmapImage& image, TStream& stream);

}  // namespace tinct
