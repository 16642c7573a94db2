#pragma once

#include <memory>
#include <string>

#include "image/canvas.h"
#include "image/stream.h"
#include "png/orb_png.h"
#include "tests/png/png_builder.h"

namespace tinct::test {

inline std::unique_ptr<TOrbPNG> LoadPng(const Bytes& bytes) {
  auto png = std::make_unique<TOrbPNG>();
  TMemoryStream stream(bytes);
  png->LoadFromStream(stream);
  return png;
}

// The message of the EOrbPNG that loading raises, or "" when it loads.
inline std::string LoadError(const Bytes& bytes, TOrbPNG* into = nullptr) {
  TOrbPNG local;
  TOrbPNG& png = into ? *into : local;
  TMemoryStream stream(bytes);
  try {
    png.LoadFromStream(stream);
  } catch (const EOrbPNG& e) {
    return e.what();
  }
  return "";
}

// A 256-entry palette whose entry i is (i, 255 - i, i / 2).
inline Bytes RampPalette(int entries = 256) {
  Bytes data;
  for (int i = 0; i < entries; ++i)
    data.insert(data.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
  return data;
}

// Colours of every pixel equal, and the same pixel format.
inline ::testing::AssertionResult SamePixels(TBitmap& a, TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat())
    return ::testing::AssertionFailure() << "size or format differs";
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Canvas().Pixels(x, y) != b.Canvas().Pixels(x, y))
        return ::testing::AssertionFailure() << "pixel " << x << "," << y;
  return ::testing::AssertionSuccess();
}

}  // namespace tinct::test
