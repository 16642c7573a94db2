// Loads arbitrary bytes as a BMP file and reads its pixels, as the window reads them and with a
// run-length-encoded file's indices kept, as tinct-cli reads them. Only the reader runs here;
// the writer has fuzz_bmp_roundtrip.
#include <cstddef>
#include <cstdint>

#include "image/bmp_io.h"
#include "load_bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tinct::TBitmap bitmap;
  tinct::fuzz::LoadBmp(bitmap, data, size);
  tinct::TBorrowedMemoryStream in({data, size});
  try {
    tinct::TBitmap indexed;
    indexed.SetImage(tinct::ReadBmp(in, tinct::TRleRead::Indices));
    tinct::fuzz::SamplePixels(indexed);
  } catch (const tinct::Exception&) {
  }
  return 0;
}
