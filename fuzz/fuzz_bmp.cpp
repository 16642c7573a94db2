// Loads arbitrary bytes as a BMP file, reads its pixels, saves the result to memory and reads that back.
#include <cstddef>
#include <cstdint>

#include "image/bitmap.h"
#include "image/exceptions.h"
#include "image/stream.h"
#include "sample_pixels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tinct::TBitmap bitmap;
  tinct::TBorrowedMemoryStream in({data, size});
  try {
    bitmap.LoadFromStream(in);
  } catch (const tinct::Exception&) {
    return 0;
  }
  const uint32_t sum = tinct::fuzz::SamplePixels(bitmap);
  if (bitmap.Image().pixels.size() > (size_t(16) << 20)) return 0;
  tinct::TMemoryStream out;
  bitmap.SaveToStream(out);
  tinct::TBitmap again;
  out.SetPosition(0);
  again.LoadFromStream(out);  // what we write must read back
  return int(sum & 0);
}
