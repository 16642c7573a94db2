// Loads arbitrary bytes as a BMP file, saves what it read to memory and reads that back: the same
// size and pixels. The pixel format may change: 16-bit masks of 0 read as 5-6-5 and are written
// as 5-6-5, which reads back as the 5-6-5 format rather than a custom one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "image/stream.h"
#include "load_bmp.h"
#include "round_trip.h"
#include "sample_pixels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tinct::TBitmap bitmap;
  if (!tinct::fuzz::LoadBmp(bitmap, data, size) || !tinct::fuzz::SmallEnoughToRoundTrip(bitmap))
    return 0;
  // An image without pixels (no rows, however wide) is written as no bytes at all, which read
  // back as the empty image, of no size.
  if (bitmap.Empty()) return 0;
  tinct::TMemoryStream written;
  bitmap.SaveToStream(written);
  written.SetPosition(0);
  tinct::TBitmap back;
  back.LoadFromStream(written);  // a file of ours that fails to load is a fault too
  if (!tinct::fuzz::SamePixels(bitmap, back)) std::abort();
  return 0;
}
