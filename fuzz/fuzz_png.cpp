// Loads arbitrary bytes as a PNG file and reads every pixel of the image and of its alpha mask,
// and walks its chunks' checksums as the window does after opening it.
// Only the reader runs here, so that each input costs a decode and no more; the writer has
// fuzz_png_roundtrip.
//
// Each input is read twice, with small rows inflated ahead of the rows asking for them and with
// every row inflated on its own; the two reads must end alike, in every byte of the bitmap and
// the mask, in the error and in where they leave the stream, or the target aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "load_png.h"
#include "png/chunk_checksums.h"
#include "png_both_ways.h"

namespace {

tinct::fuzz::PngRead ReadAndSample(const uint8_t* data, size_t size, int aheadRowLimit) {
  tinct::TOrbPNG png;
  tinct::fuzz::PngRead read = tinct::fuzz::ReadPng(png, {data, size}, aheadRowLimit);
  tinct::fuzz::SampleLoaded(png);
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto ahead = ReadAndSample(data, size, tinct::RowInflater::kAheadRowLimit);
  const auto rowByRow = ReadAndSample(data, size, 0);
  if (!(ahead == rowByRow)) {
    std::fprintf(stderr, "reads differ: \"%s\" at %lld against \"%s\" at %lld\n",
                 ahead.error.c_str(), static_cast<long long>(ahead.position),
                 rowByRow.error.c_str(), static_cast<long long>(rowByRow.position));
    std::abort();
  }
  std::istringstream chunks(std::string(reinterpret_cast<const char*>(data), size));
  tinct::PngChecksumsHold(chunks);
  return 0;
}
