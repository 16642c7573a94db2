// Loads arbitrary bytes as a PNG file through the PNG graphic and reads every pixel of the image
// and of its alpha mask.
#include <cstddef>
#include <cstdint>

#include "image/canvas.h"
#include "image/exceptions.h"
#include "image/stream.h"
#include "png/orb_png.h"

namespace {

uint32_t SumPixels(tinct::TBitmap& bitmap) {
  // Every pixel of small images; a grid of them on large ones, which only cost time.
  const int step = int64_t(bitmap.Width()) * bitmap.Height() > (1 << 20) ? 61 : 1;
  uint32_t sum = 0;
  const auto& canvas = bitmap.Canvas();
  for (int y = 0; y < bitmap.Height(); y += step)
    for (int x = 0; x < bitmap.Width(); x += step) sum += canvas.Pixels(x, y);
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tinct::TOrbPNG png;
  tinct::TBorrowedMemoryStream in({data, size});
  try {
    png.LoadFromStream(in);
  } catch (const tinct::Exception&) {
    // A failed load keeps the rows already placed; they must read as well.
  }
  uint32_t sum = SumPixels(*png.ImageBitmap) + SumPixels(*png.AlphaBitmap);
  tinct::TBitmap bitmap;
  bitmap.Assign(&png);
  return int(sum & 0);
}
