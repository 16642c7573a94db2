#pragma once
// Checks that a file our writer made from a graphic is read back as that graphic, by libpng
// and by our reader.
#include <gtest/gtest.h>

#include <algorithm>

#include "image/stream.h"
#include "tests/png/png_test_util.h"
#include "tests/png/png_written.h"

namespace tinct::test {

inline Bytes SavePng(const TOrbPNG& png) {
  TMemoryStream out;
  png.SaveToStream(out);
  return out.Bytes();
}

// libpng reads the colours of every pixel, the alpha the graphic gives it, the palette and
// the indices as the graphic holds them.
inline void ExpectLibpngReadsGraphic(TOrbPNG& source, const Bytes& file) {
  const LibpngImage read = DecodeWithLibpng(file);
  ASSERT_EQ(read.error, "");
  TBitmap& bitmap = *source.ImageBitmap;
  const TBitmapImage& image = bitmap.Image();
  ASSERT_EQ(read.width, image.width);
  ASSERT_EQ(read.height, image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = read.rgba.data() + 4 * (size_t(y) * size_t(image.width) + size_t(x));
      ASSERT_EQ(MakeColor(p[0], p[1], p[2]), bitmap.Canvas().Pixels(x, y)) << x << "," << y;
      ASSERT_EQ(p[3], ExpectedAlpha(source, x, y)) << x << "," << y;
    }
  }
  if (read.colorType != PNG_COLOR_TYPE_PALETTE) return;
  const auto entries = bitmap.Palette()->Entries();
  ASSERT_EQ(read.palette.size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i)
    EXPECT_EQ(read.palette[i],
              (std::array<uint8_t, 3>{entries[i].red, entries[i].green, entries[i].blue}))
        << "entry " << i;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      ASSERT_EQ(read.samples[size_t(y) * size_t(image.width) + size_t(x)], IndexAt(image, x, y))
          << x << "," << y;
}

// Our reader gives back the same image: palette, indices, colours and what is transparent.
inline std::unique_ptr<TOrbPNG> ExpectReaderGivesGraphicBack(TOrbPNG& source, const Bytes& file) {
  auto back = LoadPng(file);
  TBitmap& a = *source.ImageBitmap;
  TBitmap& b = *back->ImageBitmap;
  EXPECT_EQ(b.Width(), a.Width());
  EXPECT_EQ(b.Height(), a.Height());
  const bool indexed = a.Image().Indexed() && b.Image().Indexed();
  if (indexed) {
    const auto mine = a.Palette()->Entries();
    const auto theirs = b.Palette()->Entries();
    EXPECT_TRUE(std::equal(mine.begin(), mine.end(), theirs.begin(), theirs.end()));
  }
  for (int y = 0; y < a.Height() && y < b.Height(); ++y) {
    for (int x = 0; x < a.Width() && x < b.Width(); ++x) {
      if (indexed) {
        EXPECT_EQ(IndexAt(b.Image(), x, y), IndexAt(a.Image(), x, y));
      }
      EXPECT_EQ(b.Canvas().Pixels(x, y), a.Canvas().Pixels(x, y)) << x << "," << y;
      EXPECT_EQ(ExpectedAlpha(*back, x, y), ExpectedAlpha(source, x, y)) << x << "," << y;
      if (::testing::Test::HasFailure()) return back;
    }
  }
  return back;
}

}  // namespace tinct::test
