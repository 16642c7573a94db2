// Loads arbitrary bytes as a PNG file through the PNG graphic and reads every pixel of the image
// and of its alpha mask.
#include <cstddef>
#include <cstdint>

#include "image/exceptions.h"
#include "image/stream.h"
#include "png/orb_png.h"
#include "sample_pixels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tinct::TOrbPNG png;
  tinct::TBorrowedMemoryStream in({data, size});
  try {
    png.LoadFromStream(in);
  } catch (const tinct::Exception&) {
    // A failed load keeps the rows already placed; they must read as well.
  }
  uint32_t sum = tinct::fuzz::SamplePixels(*png.ImageBitmap) + tinct::fuzz::SamplePixels(*png.AlphaBitmap);
  tinct::TBitmap bitmap;
  bitmap.Assign(&png);
  return int(sum & 0);
}
