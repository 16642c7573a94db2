#include <QSignalBlocker>

#include "app/main_window.h"
#include "image/bitmap_image.h"
#include "image/exceptions.h"
#include "image/scaled_copy.h"
#include "png/image_file.h"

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
  imgAfter->SetAlphaMask(AlphaMaskOf(resultAlphaSource_), int(factor));
}

std::shared_ptr<const TBitmap> TfrmMain::AlphaMaskOf(
    const std::shared_ptr<const TLoadedFile>& source) {
  if (!source || !source->AlphaMask()) return nullptr;
  return {source, source->AlphaMask()};
}

namespace {
constexpr int kFactors[] = {1, 2, 4};
}  // namespace

void TfrmMain::rgClick() {
  const int item = rgItems->checkedId();
  const int factor = item >= 0 && item < 3 ? kFactors[item] : zoomFactor_;
  if (resultBuffer_) {
    try {
      ShowZoomed(*resultBuffer_, factor);
    } catch (...) {
      // The view still shows the old zoom, and so do the buttons; the refusal is told as ever.
      SelectZoomButton(zoomFactor_);
      throw;
    }
  }
  zoomFactor_ = factor;
}

void TfrmMain::ShowResultZoomed() {
  try {
    ShowZoomed(*resultBuffer_, zoomFactor_);
  } catch (const EOutOfResources&) {
    // A larger result than the last one may not fit at the zoom chosen for that one: it is shown
    // at its own size, and the buttons say so, rather than the conversion failing.
    if (zoomFactor_ == 1) throw;
    ShowZoomed(*resultBuffer_, 1);
    zoomFactor_ = 1;
    SelectZoomButton(1);
  }
}

void TfrmMain::SelectZoomButton(int factor) {
  const QSignalBlocker quiet(rgItems);
  for (int item = 0; item < 3; ++item) {
    if (kFactors[item] == factor) rgItems->button(item)->setChecked(true);
  }
}

void TfrmMain::btnAtoBClick() {
  if (!resultBuffer_) return;
  imgBefore->Picture().Bitmap().Assign(resultBuffer_.get());
  beforeAlphaSource_ = resultAlphaSource_;
  imgBefore->SetAlphaMask(AlphaMaskOf(beforeAlphaSource_));
}

}  // namespace tinct
