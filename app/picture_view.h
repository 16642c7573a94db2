#pragma once

#include <QImage>
#include <QWidget>

#include <memory>

#include "image/bitmap.h"
#include "image/color.h"
#include "image/picture.h"

namespace tinct {

// A view that shows a TPicture. With auto-size on it takes the picture's size whenever the
// picture changes (inside a scroll area that brings the scroll bars); with centring on it draws
// the picture in the middle of whatever size it was given.
class TPictureView : public QWidget {
  Q_OBJECT

 public:
  explicit TPictureView(QWidget* parent = nullptr);

  TPicture& Picture() { return picture_; }
  const TPicture& Picture() const { return picture_; }

  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  bool Center() const { return center_; }
  void SetCenter(bool value);
  // With shrinking on, a picture larger than the view is drawn scaled down to fit it whole,
  // keeping its proportions, instead of cut at the view's edges.
  void SetShrinkToFit(bool value);
  // Where the picture is drawn, in the view's coordinates.
  QRect PlacedRect() const;
  // What shows through where the graphic draws nothing (its transparent colour).
  TColor Background() const { return background_; }
  void SetBackground(TColor color);

  // Each pixel's alpha, as `mask` holds it (8 bits a pixel, 0 opaque, 255 transparent) for an
  // image `scale` times smaller than the picture: a zoomed copy is drawn through its original's
  // mask. Every pixel is drawn over the background by its alpha; the picture's own pixels stay
  // as they are. A mask of another size than the picture is not used; null draws every pixel
  // opaque.
  void SetAlphaMask(std::shared_ptr<const TBitmap> mask, int scale = 1);

  // The picture as drawn, built once per change of the picture; null when there is none or
  // when it is too large to hold whole, and then painting draws only what is exposed.
  const QImage& Frame();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void PictureChanged();
  QImage DrawPart(const TGraphic& graphic, const QRect& area, TBitmap& store) const;
  // The mask when it fits the picture, else null.
  const TBitmapImage* UsableMask() const;
  void BlendOverBackground(TBitmapImage& drawn, const QRect& area) const;

  TPicture picture_;
  TBitmap frame_;
  QImage image_;
  bool frameValid_ = false;
  bool autoSize_ = true;
  bool center_ = false;
  bool shrinkToFit_ = false;
  TColor background_ = clWhite;
  std::shared_ptr<const TBitmap> alphaMask_;
  int maskScale_ = 1;
};

}  // namespace tinct
