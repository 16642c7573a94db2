#include <gtest/gtest.h>

#include "image/bitmap.h"
#include "image/canvas.h"

namespace tinct {
namespace {

TEST(Bitmap, NewIsEmptyDevice) {
  TBitmap b;
  EXPECT_EQ(b.Width(), 0);
  EXPECT_EQ(b.Height(), 0);
  EXPECT_EQ(b.PixelFormat(), pfDevice);
  EXPECT_EQ(b.Palette(), nullptr);
  EXPECT_TRUE(b.Empty());
}

}  // namespace
}  // namespace tinct
