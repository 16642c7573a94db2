#pragma once

#include <QImage>
#include <QWidget>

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
  // What shows through where the graphic draws nothing (its transparent colour).
  TColor Background() const { return background_; }
  void SetBackground(TColor color);

  // The picture as drawn, built once per change of the picture; null when there is none or
  // when it is too large to hold whole, and then painting draws only what is exposed.
  const QImage& Frame();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void PictureChanged();
  QImage DrawPart(const TGraphic& graphic, const QRect& area, TBitmap& store) const;

  TPicture picture_;
  TBitmap frame_;
  QImage image_;
  bool frameValid_ = false;
  bool autoSize_ = true;
  bool center_ = false;
  TColor background_ = clWhite;
};

}  // namespace tinct
