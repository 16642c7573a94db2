// Loads arbitrary bytes as a PNG file and reads every pixel of the image and of its alpha mask.
// Only the reader runs here, so that each input costs a decode and no more; the writer has
// fuzz_png_roundtrip.
#include <cstddef>
#include <cstdint>

#include "load_png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tinct::TOrbPNG png;
  return int(tinct::fuzz::LoadPng(png, data, size) & 0);
}
