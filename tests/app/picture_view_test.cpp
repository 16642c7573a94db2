#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <memory>

#include "app/picture_view.h"
#include "image/canvas.h"

namespace tinct {
namespace {

QColor AsQColor(TColor c) {
  return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

// Colours every pixel differently, then compares the view's frame with what the Bitmap holds
// (an indexed format keeps the nearest colour of its table).
class PictureViewFormatTest : public testing::TestWithParam<TPixelFormat> {};

TEST_P(PictureViewFormatTest, DrawsEveryPixelFormat) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(GetParam());
  bitmap.SetWidth(5);
  bitmap.SetHeight(3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      bitmap.Canvas().SetPixels(x, y, MakeColor(uint8_t(x * 60), uint8_t(y * 120), 200));

  TPictureView view;
  view.Picture().Assign(&bitmap);
  EXPECT_EQ(view.size(), QSize(5, 3));
  const QImage& frame = view.Frame();
  ASSERT_EQ(frame.size(), QSize(5, 3));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(frame.pixelColor(x, y), AsQColor(bitmap.Canvas().Pixels(x, y))) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Formats, PictureViewFormatTest,
                         testing::Values(pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit,
                                         pfDevice));

TEST(PictureViewTest, TransparentColourLetsTheBackgroundThrough) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetWidth(2);
  bitmap.SetHeight(1);
  bitmap.Canvas().SetPixels(0, 0, MakeColor(255, 0, 0));
  bitmap.Canvas().SetPixels(1, 0, MakeColor(0, 0, 255));
  bitmap.SetTransparentColor(MakeColor(255, 0, 0));
  bitmap.SetTransparent(true);

  TPictureView view;
  view.SetBackground(MakeColor(10, 20, 30));
  view.Picture().Assign(&bitmap);
  EXPECT_EQ(view.Frame().pixelColor(0, 0), QColor(10, 20, 30));
  EXPECT_EQ(view.Frame().pixelColor(1, 0), QColor(0, 0, 255));

  bitmap.SetTransparent(false);
  view.Picture().Assign(&bitmap);
  EXPECT_EQ(view.Frame().pixelColor(0, 0), QColor(255, 0, 0));
}

// A mask of 255 - alpha blends each pixel over the background by its alpha, a zoomed copy
// through its original's mask; the picture's own pixels keep their hidden colours.
TEST(PictureViewTest, AlphaBlendsEachPixelOverTheBackground) {
  const TColor colour = MakeColor(200, 100, 0);
  const QColor ground(0, 0, 200);
  const QColor half(100, 50, 100);  // 128 parts colour and 127 parts ground in 255
  auto mask = std::make_shared<TBitmap>();
  mask->SetPixelFormat(pf8bit);
  mask->SetWidth(3);
  mask->SetHeight(1);
  const uint8_t clear[3] = {0, 255, 127};
  for (int x = 0; x < 3; ++x) mask->ScanLine(0)[x] = clear[x];

  struct Case {
    TPixelFormat format;
    int scale;
  };
  // The device format is the zoomed copy's, shown without drawing when it has no mask.
  for (const Case c : {Case{pf24bit, 1}, Case{pfDevice, 1}, Case{pfDevice, 2}, Case{pf32bit, 4}}) {
    SCOPED_TRACE(testing::Message() << c.format << " x" << c.scale);
    TBitmap bitmap;
    bitmap.SetPixelFormat(c.format);
    bitmap.SetWidth(3 * c.scale);
    bitmap.SetHeight(c.scale);
    for (int y = 0; y < c.scale; ++y)
      for (int x = 0; x < 3 * c.scale; ++x) bitmap.Canvas().SetPixels(x, y, colour);
    TPictureView view;
    view.SetBackground(MakeColor(0, 0, 200));
    view.Picture().Assign(&bitmap);
    view.SetAlphaMask(mask, c.scale);
    const QImage& frame = view.Frame();
    ASSERT_EQ(frame.size(), QSize(3 * c.scale, c.scale));
    for (int y = 0; y < c.scale; ++y) {
      for (int x = 0; x < 3 * c.scale; ++x) {
        const QColor expected[3] = {AsQColor(colour), ground, half};
        EXPECT_EQ(frame.pixelColor(x, y), expected[x / c.scale]) << x << "," << y;
      }
    }
    EXPECT_EQ(view.Picture().Bitmap().Canvas().Pixels(c.scale, 0), colour);
    // A mask that does not fit the picture is not used.
    view.SetAlphaMask(mask, c.scale + 1);
    EXPECT_EQ(view.Frame().pixelColor(c.scale, 0), AsQColor(colour));
    view.SetAlphaMask(nullptr);
    EXPECT_EQ(view.Frame().pixelColor(c.scale, 0), AsQColor(colour));
  }
}

// A picture larger than a view that shrinks it is drawn whole, scaled down in proportion and
// centred; a smaller one keeps its size.
TEST(PictureViewTest, ShrinkToFitDrawsALargerPictureWhole) {
  TBitmap bitmap;
  bitmap.SetWidth(400);
  bitmap.SetHeight(300);
  TPictureView view;
  view.SetAutoSize(false);
  view.SetCenter(true);
  view.SetShrinkToFit(true);
  view.Picture().Assign(&bitmap);
  view.resize(672, 269);
  EXPECT_EQ(view.PlacedRect(), QRect(157, 0, 358, 269));
  view.resize(300, 600);
  EXPECT_EQ(view.PlacedRect(), QRect(0, 187, 300, 225));
  view.resize(672, 310);
  EXPECT_EQ(view.PlacedRect(), QRect(136, 5, 400, 300));
}

TEST(PictureViewTest, FollowsEveryChangeOfItsPicture) {
  TPictureView view;
  TBitmap bitmap;
  bitmap.SetWidth(4);
  bitmap.SetHeight(4);
  view.Picture().Assign(&bitmap);
  EXPECT_EQ(view.Frame().pixelColor(0, 0), QColor(Qt::white));

  // A change made through the held graphic reaches the view too.
  view.Picture().Bitmap().SetWidth(9);
  EXPECT_EQ(view.size(), QSize(9, 4));
  EXPECT_EQ(view.Frame().width(), 9);

  view.Picture().Assign(static_cast<const TGraphic*>(nullptr));
  EXPECT_EQ(view.size(), QSize(0, 0));
  EXPECT_TRUE(view.Frame().isNull());
}

TEST(PictureViewTest, ScrollBarsAppearOnlyWhenThePictureIsLargerThanTheBox) {
  QScrollArea box;
  box.setFixedSize(292, 260);
  auto* view = new TPictureView;
  box.setWidget(view);
  box.show();

  TBitmap small;
  small.SetWidth(100);
  small.SetHeight(100);
  view->Picture().Assign(&small);
  QCoreApplication::processEvents();
  EXPECT_EQ(box.horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(box.verticalScrollBar()->maximum(), 0);

  TBitmap large;
  large.SetWidth(600);
  large.SetHeight(100);
  view->Picture().Assign(&large);
  QCoreApplication::processEvents();
  EXPECT_GT(box.horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(box.verticalScrollBar()->maximum(), 0);
}

TEST(PictureViewTest, CentredViewDrawsInTheMiddle) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetWidth(2);
  bitmap.SetHeight(2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) bitmap.Canvas().SetPixels(x, y, MakeColor(0, 0, 0));
  TPictureView view;
  view.SetAutoSize(false);
  view.SetCenter(true);
  view.setAutoFillBackground(true);
  view.setPalette(QPalette(Qt::white));
  view.resize(6, 4);
  view.Picture().Assign(&bitmap);
  const QImage shown = view.grab().toImage();
  EXPECT_EQ(shown.pixelColor(1, 1), QColor(Qt::white));
  EXPECT_EQ(shown.pixelColor(2, 1), QColor(Qt::black));
  EXPECT_EQ(shown.pixelColor(3, 2), QColor(Qt::black));
  EXPECT_EQ(shown.pixelColor(4, 2), QColor(Qt::white));
}

// A 1-bit picture whose device copy would pass the pixel-store limit is drawn only where it is
// exposed: painting it must neither fail nor hold the whole copy.
TEST(PictureViewTest, PictureTooLargeToHoldWholeIsPaintedWhereExposed) {
  constexpr int kSide = 16400;  // 33 MB at 1 bit, 1 GB in the device format
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf1bit);
  bitmap.SetWidth(kSide);
  bitmap.SetHeight(kSide);
  bitmap.Canvas().SetPixels(kSide - 2, kSide - 1, clBlack);
  TPictureView view;
  view.Picture().Assign(&bitmap);
  EXPECT_TRUE(view.Frame().isNull());
  const QImage corner = view.grab(QRect(kSide - 4, kSide - 4, 4, 4)).toImage();
  ASSERT_EQ(corner.size(), QSize(4, 4));
  EXPECT_EQ(corner.pixelColor(2, 3), QColor(Qt::black));
  EXPECT_EQ(corner.pixelColor(3, 3), QColor(Qt::white));
  EXPECT_EQ(corner.pixelColor(0, 0), QColor(Qt::white));
}

}  // namespace
}  // namespace tinct
