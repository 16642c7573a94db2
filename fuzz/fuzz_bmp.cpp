// Loads arbitrary bytes as a BMP file and reads its pixels. Only the reader runs here; the writer
// has fuzz_bmp_roundtrip.
#include <cstddef>
#include <cstdint>

#include "load_bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tinct::TBitmap bitmap;
  tinct::fuzz::LoadBmp(bitmap, data, size);
  return 0;
}
