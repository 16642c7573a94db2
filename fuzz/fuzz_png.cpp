// Loads arbitrary bytes as a PNG file and reads every pixel of the image and of its alpha mask.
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
#include <string>
#include <vector>

#include "image/scope_exit.h"
#include "load_png.h"
#include "png/decode/png_read_stream.h"

namespace {

struct Read {
  std::vector<uint8_t> image, alpha;
  std::string error;
  int64_t position = 0;
  bool operator==(const Read&) const = default;
};

Read ReadWithRowLimit(const uint8_t* data, size_t size, int aheadRowLimit) {
  using tinct::RowInflater;
  const int kept = RowInflater::AheadRowLimit;
  RowInflater::AheadRowLimit = aheadRowLimit;
  const tinct::ScopeExit restore([kept] { RowInflater::AheadRowLimit = kept; });
  Read read;
  tinct::TOrbPNG png;
  tinct::TBorrowedMemoryStream in({data, size});
  try {
    png.LoadFromStream(in);
  } catch (const tinct::Exception& e) {
    read.error = e.what();
  }
  read.position = in.Position();
  tinct::fuzz::SamplePixels(*png.ImageBitmap);
  tinct::fuzz::SamplePixels(*png.AlphaBitmap);
  const auto& image = png.ImageBitmap->Image().pixels;
  const auto& alpha = png.AlphaBitmap->Image().pixels;
  read.image.assign(image.begin(), image.end());
  read.alpha.assign(alpha.begin(), alpha.end());
  tinct::TBitmap copy;
  copy.Assign(&png);
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Read ahead = ReadWithRowLimit(data, size, tinct::RowInflater::kAheadRowLimit);
  const Read rowByRow = ReadWithRowLimit(data, size, 0);
  if (!(ahead == rowByRow)) {
    std::fprintf(stderr, "reads differ: \"%s\" at %lld against \"%s\" at %lld\n",
                 ahead.error.c_str(), static_cast<long long>(ahead.position),
                 rowByRow.error.c_str(), static_cast<long long>(rowByRow.position));
    std::abort();
  }
  return 0;
}
