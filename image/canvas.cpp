/*
 * Reads and writes single pixels of the owning Bitmap's image, treating a coordinate outside it,
 * or an image without pixels, as no pixel; a write reports a change to the owner.
 */
#include "image/canvas.h"

#include "image/bitmap.h"
#include "image/pixel_rows.h"

namespace tinct {

TColor TCanvas::Pixels(int x, int y) const {
  const TBitmapImage& image = owner_.Image();
  if (!image.HasPixels() || x < 0 || y < 0 || x >= image.width || y >= image.height) return clNone;
  return BgrxToColor(ReadPixel(image, x, y));
}

void TCanvas::SetPixels(int x, int y, TColor color) {
  // The colour is resolved before the bounds check, so this runs even for a pixel outside the
  // image.
  const uint32_t bgrx = owner_.ResolveColor(color);
  TBitmapImage& image = owner_.MutableImage();
  if (!image.HasPixels() || x < 0 || y < 0 || x >= image.width || y >= image.height) return;
  WritePixel(image, x, y, bgrx);
  owner_.Changed(&owner_);
}

TBitmap& TCanvas::Handle() {
  owner_.MutableImage();
  return owner_;
}

}  // namespace tinct
