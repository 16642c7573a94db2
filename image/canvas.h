#pragma once

#include "image/color.h"

namespace tinct {

class TBitmap;

// A Bitmap's drawing surface: per-pixel read and write and the brush used to fill on resize.
class TCanvas {
 public:
  explicit TCanvas(TBitmap& owner) : owner_(owner) {}

  // Inside the image: the pixel's colour; outside: clNone.
  TColor Pixels(int x, int y) const;
  // Inside the image: stores the colour (an indexed image the nearest entry); counts as a write.
  void SetPixels(int x, int y, TColor color);

  TColor BrushColor() const { return brushColor_; }
  void SetBrushColor(TColor color) { brushColor_ = color; }

  // The surface for a scaled copy; taking it counts as a write.
  TBitmap& Handle();
  TBitmap& Owner() const { return owner_; }

 private:
  TBitmap& owner_;
  TColor brushColor_ = clWhite;
};

}  // namespace tinct
