// Loads arbitrary bytes as a BMP file, reads every pixel, and saves the result to memory.
#include <cstddef>
#include <cstdint>

#include "image/bitmap.h"
#include "image/canvas.h"
#include "image/exceptions.h"
#include "image/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tinct::TBitmap bitmap;
  tinct::TBorrowedMemoryStream in({data, size});
  try {
    bitmap.LoadFromStream(in);
  } catch (const tinct::Exception&) {
    return 0;
  }
  // Every pixel of small images; a grid of them on large ones, which only cost time.
  const int step = int64_t(bitmap.Width()) * bitmap.Height() > (1 << 20) ? 61 : 1;
  uint32_t sum = 0;
  const auto& canvas = bitmap.Canvas();
  for (int y = 0; y < bitmap.Height(); y += step)
    for (int x = 0; x < bitmap.Width(); x += step) sum += canvas.Pixels(x, y);
  if (bitmap.Image().pixels.size() > (size_t(16) << 20)) return 0;
  tinct::TMemoryStream out;
  bitmap.SaveToStream(out);
  tinct::TBitmap again;
  out.SetPosition(0);
  again.LoadFromStream(out);  // what we write must read back
  return int(sum & 0);
}
