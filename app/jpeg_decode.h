#pragma once

#include <cstddef>
#include <cstdint>

namespace tinct {

class TBitmap;

// Decodes a JPEG picture into `dest` in the device format. A picture that libjpeg refuses fails
// with EInvalidGraphic, one beyond the pixel-store limit with EOutOfResources; `dest` is then
// left as it was.
void DecodeJpegInto(const uint8_t* data, size_t size, TBitmap& dest);

}  // namespace tinct
