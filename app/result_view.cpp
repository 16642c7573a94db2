#include "app/main_window.h"
#include "image/bitmap_image.h"
#include "image/scaled_copy.h"

namespace tinct {

void TfrmMain::ShowZoomed(TBitmap& bitmap, double factor) {
  const int width = int(bitmap.Width() * factor);
  const int height = int(bitmap.Height() * factor);
  // Made in the display's format; a size beyond the pixel-store limit fails here with
  // "システム リソースが足りません" and the view keeps what it showed. The copy below covers
  // every pixel, so the white a resized Bitmap starts with would only be painted over; the rows
  // run top-down so that the view can show them as they lie.
  auto store = MakeImage(pfDevice, width, height);
  store->topDown = true;
  TBitmap zoomed;
  zoomed.SetImage(std::move(store));
  StretchBlt(zoomed, 0, 0, width, height, bitmap, 0, 0, bitmap.Width(), bitmap.Height());
  imgAfter->Picture().Assign(&zoomed);
}

void TfrmMain::rgClick() {
  static constexpr int kFactors[] = {1, 2, 4};
  const int item = rgItems->checkedId();
  if (item >= 0 && item < 3) zoomFactor_ = kFactors[item];
  if (resultBuffer_) ShowZoomed(*resultBuffer_, zoomFactor_);
}

void TfrmMain::btnAtoBClick() {
  if (!resultBuffer_) return;
  imgBefore->Picture().Bitmap().Assign(resultBuffer_.get());
  beforeAlphaSource_ = resultAlphaSource_;
}

}  // namespace tinct
