// One PNG read with small rows inflated ahead, or with every row inflated on its own: what it
// leaves, for the fuzz target and the test that hold the two ways to the same result.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <typeinfo>
#include <vector>

#include "image/bitmap.h"
#include "image/exceptions.h"
#include "image/scope_exit.h"
#include "image/stream.h"
#include "png/decode/png_read_stream.h"
#include "png/orb_png.h"

namespace tinct::fuzz {

struct PngRead {
  std::vector<uint8_t> image, alpha;  // the bitmap's and the mask's bytes
  std::string error;                  // the reader's exception's class and message, "" for none
  int64_t position = 0;               // where the read left the stream
  bool operator==(const PngRead&) const = default;
};

// Loads `bytes` into `png` with rows shorter than `aheadRowLimit` inflated ahead (0: none).
inline PngRead ReadPng(TOrbPNG& png, std::span<const uint8_t> bytes, int aheadRowLimit) {
  const int kept = RowInflater::AheadRowLimit;
  RowInflater::AheadRowLimit = aheadRowLimit;
  const ScopeExit restore([kept] { RowInflater::AheadRowLimit = kept; });
  PngRead read;
  TBorrowedMemoryStream in(bytes);
  try {
    png.LoadFromStream(in);
  } catch (const Exception& e) {  // the reader's own; anything else is a fault to report
    read.error = std::string(typeid(e).name()) + ": " + e.what();
  }
  read.position = in.Position();
  const auto& image = png.ImageBitmap->Image().pixels;
  const auto& alpha = png.AlphaBitmap->Image().pixels;
  read.image.assign(image.begin(), image.end());
  read.alpha.assign(alpha.begin(), alpha.end());
  return read;
}

}  // namespace tinct::fuzz
