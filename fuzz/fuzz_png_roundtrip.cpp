// Loads arbitrary bytes as a PNG file, then writes what it decoded, with the row filters the
// input's last byte names and the deflate level the byte before names, and decodes that again:
// the same pixels and alpha.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "image/exceptions.h"
#include "image/stream.h"
#include "load_png.h"
#include "round_trip.h"
#include "sample_pixels.h"

namespace {

// Whatever the load left (a failed load keeps the rows already placed) is written and read back.
void WriteAndReadBack(tinct::TOrbPNG& png, uint8_t filters, uint8_t level) {
  png.StampTime = false;
  png.RowFilter = filters;
  // Every level's kind of blocks: stored (0), fast, near-optimal (10-12), and the default (-1).
  png.CompressionLevel = int(level % 14) - 1;
  // A large image's data goes in pieces, on two threads when a bit the filters leave says so.
  png.CompressionThreads = (filters & 0x40) ? 2 : 1;
  tinct::TMemoryStream written;
  try {
    png.SaveToStream(written);
  } catch (const tinct::EOutOfResources&) {
    return;  // a PNG row past the pixel-store limit (a wide 1-bit image raised to 8 bits)
  }
  written.SetPosition(0);
  tinct::TOrbPNG back;
  back.LoadFromStream(written);  // a file of ours that fails to load is a fault too
  bool same = tinct::fuzz::SamePixels(*png.ImageBitmap, *back.ImageBitmap);
  if (same && png.HasAlpha && png.AlphaBitmap->Width() == png.Width() &&
      png.AlphaBitmap->Height() == png.Height())
    same = back.HasAlpha && tinct::fuzz::SamePixels(*png.AlphaBitmap, *back.AlphaBitmap);
  if (!same) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tinct::TOrbPNG png;
  const uint32_t sum = tinct::fuzz::LoadPng(png, data, size);
  if (!png.Empty() && tinct::fuzz::SmallEnoughToRoundTrip(*png.ImageBitmap))
    WriteAndReadBack(png, size ? data[size - 1] : 0, size > 1 ? data[size - 2] : 0);
  return int(sum & 0);
}
