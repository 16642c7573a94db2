/*
 * Tests how TBitmap, its canvas and StretchBlt behave: a bitmap starts empty in the device format
 * and gains white pixels once both sides are set, and after Assign it shares one handle with the
 * source until a write gives it its own. The indexed tests build their bitmap through MakeIndexed
 * (format, then size, then palette), so writes are matched against that three-entry palette. Other
 * tests cover format conversions, resizing, unfilled sizing with FillRows, error types and
 * messages, the transparent colour in Draw, handle types, change notification and whole-factor
 * scaling.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "image/bitmap.h"
#include "image/canvas.h"
#include "image/exceptions.h"
#include "image/scaled_copy.h"

namespace tinct {
namespace {

// These are exactly MakeIndexed's three entries, so writing them stores entries 0, 1 and 2 with no
// rounding.
constexpr TColor kRed = MakeColor(255, 0, 0);
constexpr TColor kGreen = MakeColor(0, 255, 0);
constexpr TColor kBlue = MakeColor(0, 0, 255);

// An 8-bit Bitmap whose first entries are red, green, blue.
void MakeIndexed(TBitmap& b, int w, int h) {
  b.SetPixelFormat(pf8bit);
  b.SetWidth(w);
  b.SetHeight(h);
  // The palette has only these three entries, which the Assign test later confirms as a count of 3
  // on the source.
  const TPaletteEntry rgb[] = {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}};
  b.SetPalette(CreatePalette(rgb));
}

TEST(Bitmap, NewIsEmptyDevice) {
  TBitmap b;
  EXPECT_EQ(b.Width(), 0);
  EXPECT_EQ(b.Height(), 0);
  EXPECT_EQ(b.PixelFormat(), pfDevice);
  EXPECT_EQ(b.Palette(), nullptr);
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.TransparentColor(), clNone);
}

TEST(Bitmap, SizeIsPixelsOnlyOnceBothSidesAreSet) {
  TBitmap b;
  b.SetWidth(5);
  EXPECT_TRUE(b.Empty());
  b.SetHeight(3);
  ASSERT_FALSE(b.Empty());
  EXPECT_EQ(b.PixelFormat(), pfDevice);
  // Every pixel of a newly sized device-format bitmap reads white.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(b.Canvas().Pixels(x, y), clWhite);
}

TEST(Bitmap, PixelsOutsideTheImage) {
  TBitmap b;
  b.SetWidth(4);
  b.SetHeight(2);
  // Each point lies one step outside the 4 x 2 image on a different side; reads give clNone and
  // writes are dropped, as the loop below shows by finding every pixel still white.
  for (auto [x, y] : {std::pair{4, 0}, {0, 2}, {-1, 0}, {0, -1}}) {
    EXPECT_EQ(b.Canvas().Pixels(x, y), clNone);
    b.Canvas().SetPixels(x, y, kRed);
  }
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(b.Canvas().Pixels(x, y), clWhite);
}

TEST(Bitmap, AssignSharesUntilTheFirstWrite) {
  TBitmap source;
  MakeIndexed(source, 3, 3);
  source.Canvas().SetPixels(1, 1, kGreen);
  // Read before Assign so that, after dest's write, the check can show the source still holds it.
  const TColor corner = source.Canvas().Pixels(0, 0);
  TBitmap dest;
  dest.Assign(&source);
  EXPECT_EQ(dest.GetHandle(), source.GetHandle());

  // This first write gives dest its own handle; green at (1, 1) still reads in dest, so the copy
  // carried the shared pixels.
  dest.Canvas().SetPixels(0, 0, kBlue);
  EXPECT_NE(dest.GetHandle(), source.GetHandle());
  EXPECT_EQ(source.Canvas().Pixels(0, 0), corner);
  EXPECT_EQ(dest.Canvas().Pixels(0, 0), kBlue);
  EXPECT_EQ(dest.Canvas().Pixels(1, 1), kGreen);
  EXPECT_EQ(GetPaletteEntryCount(source.Palette()), 3u);
  EXPECT_EQ(source.Width(), 3);
}

TEST(Bitmap, AssignDropsTheFormatAndPaletteSetBefore) {
  TBitmap other;
  other.SetPixelFormat(pf24bit);
  other.SetWidth(2);
  other.SetHeight(2);
  TBitmap b;
  MakeIndexed(b, 1, 1);
  // Assign takes the other bitmap's pf24bit and drops MakeIndexed's palette; Assign(nullptr)
  // returns to an empty device-format bitmap.
  b.Assign(&other);
  EXPECT_EQ(b.PixelFormat(), pf24bit);
  EXPECT_EQ(b.Palette(), nullptr);
  b.Assign(nullptr);
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.PixelFormat(), pfDevice);
}

TEST(Bitmap, IndexedPixelsStoreTheNearestEntry) {
  TBitmap b;
  MakeIndexed(b, 2, 1);
  b.Canvas().SetPixels(0, 0, kGreen);
  EXPECT_EQ(b.Canvas().Pixels(0, 0), kGreen);
  b.Canvas().SetPixels(1, 0, MakeColor(20, 10, 230));  // not in the palette: blue is nearest
  EXPECT_EQ(b.Canvas().Pixels(1, 0), kBlue);
  // PaletteIndexColor(0) names entry 0 rather than a colour, and reads back as that entry's red.
  b.Canvas().SetPixels(1, 0, PaletteIndexColor(0));
  EXPECT_EQ(b.Canvas().Pixels(1, 0), kRed);
}

// Every writable format keeps the colours it can represent, through Pixels and conversions.
TEST(Bitmap, FormatsRoundTripTheirColours) {
  for (TPixelFormat format :
       {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfDevice}) {
    TBitmap b;
    b.SetPixelFormat(format);
    b.SetWidth(9);
    b.SetHeight(2);
    const TColor black = clBlack, white = clWhite;
    for (int x = 0; x < 9; ++x) b.Canvas().SetPixels(x, 1, x % 2 ? black : white);
    // A trip to another format and back: pf24bit goes through pf8bit, all others through pf24bit,
    // and black and white must survive both steps. Row 0 was never written, so (3, 0) checks it
    // keeps the white from sizing.
    b.SetPixelFormat(format == pf24bit ? pf8bit : pf24bit);
    b.SetPixelFormat(format);
    for (int x = 0; x < 9; ++x)
      EXPECT_EQ(b.Canvas().Pixels(x, 1), x % 2 ? black : white)
          << "format " << format << " x " << x;
    EXPECT_EQ(b.Canvas().Pixels(3, 0), white);
  }
}

TEST(Bitmap, ResizeKeepsTheTopLeftAndFillsWhite) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetWidth(2);
  b.SetHeight(2);
  b.Canvas().SetPixels(0, 0, kRed);
  b.Canvas().SetPixels(1, 1, kBlue);
  // Widening to 3 and cutting to one row keeps red at (0, 0), loses row 1 with its blue, and fills
  // the new column white.
  b.SetWidth(3);
  b.SetHeight(1);
  EXPECT_EQ(b.Canvas().Pixels(0, 0), kRed);
  EXPECT_EQ(b.Canvas().Pixels(1, 0), clWhite);
  EXPECT_EQ(b.Canvas().Pixels(2, 0), clWhite);
}

// A reader that writes rows itself sizes the Bitmap unfilled and fills the rows it did not write:
// those rows end byte for byte as SetWidth and SetHeight make them, padding included, in every
// format and with the canvas brush's colour where the Bitmap has a canvas.
TEST(Bitmap, RowsFilledLaterEndAsAResizeFillsThem) {
  for (TPixelFormat format : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
    for (bool brush : {false, true}) {
      TBitmap resized, unfilled;
      for (TBitmap* b : {&resized, &unfilled}) {
        b->SetPixelFormat(format);
        if (brush) b->Canvas().SetBrushColor(kBlue);
      }
      resized.SetWidth(7);
      resized.SetHeight(3);
      // SetSizeUnfilled hands back the fill value; row 0 stands in as a reader-written row, and
      // FillRows(1, 3, fill) must touch only rows 1 and 2, as the check on row 0 confirms.
      const uint32_t fill = unfilled.SetSizeUnfilled(7, 3);
      ASSERT_EQ(unfilled.Width(), 7);
      ASSERT_EQ(unfilled.Height(), 3);
      std::fill_n(unfilled.ScanLine(0), unfilled.Image().stride, uint8_t(0xA5));  // "written"
      unfilled.FillRows(1, 3, fill);
      const TBitmapImage& want = resized.Image();
      const TBitmapImage& got = unfilled.Image();
      for (int y = 1; y < 3; ++y)
        EXPECT_TRUE(std::equal(want.Row(y), want.Row(y) + want.stride, got.Row(y)))
            << format << (brush ? " with a brush" : "") << ", row " << y;
      EXPECT_EQ(got.Row(0)[0], 0xA5);
    }
  }
}

TEST(Bitmap, Failures) {
  TBitmap b;
  b.SetWidth(2);
  b.SetHeight(2);
  try {
    b.ScanLine(2);
    FAIL();
  } catch (const EInvalidGraphicOperation& e) {
    EXPECT_STREQ(e.what(), msg::kScanLineRange);
  }
  // pfCustom cannot be set as a format.
  EXPECT_THROW(b.SetPixelFormat(pfCustom), EInvalidGraphic);
  try {
    b.SetWidth(1 << 27);  // beyond the pixel-store limit
    FAIL();
  } catch (const EOutOfResources& e) {
    EXPECT_STREQ(e.what(), msg::kOutOfResources);
  }
  // The failed SetWidth leaves the width at 2.
  EXPECT_EQ(b.Width(), 2);
  try {
    // Through the TGraphic base, Assign(nullptr) throws, whereas TBitmap's own Assign(nullptr)
    // empties the bitmap as shown earlier.
    TGraphic& g = b;
    g.TGraphic::Assign(nullptr);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "nil を TBitmap に代入することはできません");
  }
}

TEST(Bitmap, TransparentColourDefaultsToTheBottomLeftPixel) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetWidth(2);
  b.SetHeight(2);
  // (0, 1) is the bottom-left of a 2 x 2 image; in tmAuto the transparent colour follows it, and
  // setting a colour switches the mode to tmFixed.
  b.Canvas().SetPixels(0, 1, kGreen);
  EXPECT_EQ(b.TransparentMode(), tmAuto);
  EXPECT_EQ(b.TransparentColor(), kGreen);
  b.SetTransparentColor(kRed);
  EXPECT_EQ(b.TransparentMode(), tmFixed);
  EXPECT_EQ(b.TransparentColor(), kRed);
}

TEST(Bitmap, DrawLeavesTheTransparentColourUndrawn) {
  TBitmap sprite;
  MakeIndexed(sprite, 2, 1);
  sprite.Canvas().SetPixels(0, 0, kRed);
  sprite.Canvas().SetPixels(1, 0, kGreen);
  sprite.SetTransparent(true);
  sprite.SetTransparentColor(PaletteIndexColor(1));  // green

  TBitmap view;
  view.SetWidth(4);
  view.SetHeight(2);
  // The 2 x 1 sprite is stretched to 4 x 2, so each pixel covers a 2 x 2 block: red fills columns
  // 0 and 1, and green's columns 2 and 3 keep the view's white.
  sprite.Draw(view.Canvas(), TRect{0, 0, 4, 2});
  EXPECT_EQ(view.Canvas().Pixels(0, 0), kRed);
  EXPECT_EQ(view.Canvas().Pixels(1, 1), kRed);
  EXPECT_EQ(view.Canvas().Pixels(2, 0), clWhite);
  EXPECT_EQ(view.Canvas().Pixels(3, 1), clWhite);
}

TEST(Bitmap, HandleTypeDeviceMakesTheNextImageInTheDeviceFormat) {
  TBitmap b;
  b.SetPixelFormat(pf8bit);
  b.SetHandleType(bmDDB);
  EXPECT_EQ(b.HandleType(), bmDDB);
  b.SetWidth(3);
  b.SetHeight(2);
  EXPECT_EQ(b.PixelFormat(), pfDevice);
  // The device format stores 32 bits a pixel here, whatever format was set before.
  EXPECT_EQ(b.Image().bitsPerPixel, 32);
  b.Canvas().SetPixels(1, 1, MakeColor(1, 2, 3));
  EXPECT_EQ(b.Canvas().Pixels(1, 1), MakeColor(1, 2, 3));

  b.SetHandleType(bmDIB);  // with pixels: the same image, device-independent at 32 bits
  EXPECT_EQ(b.HandleType(), bmDIB);
  EXPECT_EQ(b.PixelFormat(), pf32bit);
  EXPECT_EQ(b.Canvas().Pixels(1, 1), MakeColor(1, 2, 3));
}

TEST(Bitmap, EveryWriteSignalsAChange) {
  TBitmap b;
  b.SetWidth(2);
  b.SetHeight(2);
  int changes = 0;
  // SetPixels, StretchBlt into b and Draw onto b's canvas must each add exactly one call.
  b.OnChange = [&](void*) { ++changes; };
  b.Canvas().SetPixels(0, 0, clBlack);
  EXPECT_EQ(changes, 1);
  TBitmap src;
  src.SetWidth(1);
  src.SetHeight(1);
  StretchBlt(b, 0, 0, 2, 2, src, 0, 0, 1, 1);
  EXPECT_EQ(changes, 2);
  src.Draw(b.Canvas(), TRect{0, 0, 1, 1});
  EXPECT_EQ(changes, 3);
}

TEST(ScaledCopy, WholeFactorsMakeBlocks) {
  struct Case {
    int sw, sh, dw, dh;
  };
  // Each case scales by one whole factor in both directions: 4, 2, 1 and 4.
  for (const Case c : {Case{1, 1, 4, 4}, Case{3, 2, 6, 4}, Case{3, 2, 3, 2}, Case{5, 3, 20, 12}}) {
    TBitmap src;
    src.SetPixelFormat(pf8bit);
    src.SetWidth(c.sw);
    src.SetHeight(c.sh);
    for (int y = 0; y < c.sh; ++y)
      for (int x = 0; x < c.sw; ++x)
        src.Canvas().SetPixels(x, y, MakeColor(uint8_t(51 * x), uint8_t(51 * y), 0));
    TBitmap dst;
    dst.SetWidth(c.dw);
    dst.SetHeight(c.dh);
    StretchBlt(dst, 0, 0, c.dw, c.dh, src, 0, 0, c.sw, c.sh);
    const int f = c.dw / c.sw;
    // Because the factor is the same both ways, f comes from the widths alone; with f = 4,
    // destination (7, 5) must match source (1, 1).
    for (int y = 0; y < c.dh; ++y)
      for (int x = 0; x < c.dw; ++x)
        ASSERT_EQ(dst.Canvas().Pixels(x, y), src.Canvas().Pixels(x / f, y / f)) << x << "," << y;
  }
}

}  // namespace
}  // namespace tinct
