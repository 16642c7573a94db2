#include "app/picture_view.h"

#include <QPainter>

#include <algorithm>

#include "image/bitmap_image.h"
#include "image/canvas.h"

namespace tinct {

TPictureView::TPictureView(QWidget* parent) : QWidget(parent) {
  const QRgb window = palette().color(QPalette::Window).rgb();
  background_ = MakeColor(qRed(window), qGreen(window), qBlue(window));
  picture_.OnChange = [this](void*) { PictureChanged(); };
}

void TPictureView::SetAutoSize(bool value) {
  autoSize_ = value;
  if (autoSize_) resize(picture_.Width(), picture_.Height());
}

void TPictureView::SetCenter(bool value) {
  center_ = value;
  update();
}

void TPictureView::SetBackground(TColor color) {
  background_ = color;
  frameValid_ = false;
  update();
}

void TPictureView::PictureChanged() {
  frameValid_ = false;
  if (autoSize_) resize(picture_.Width(), picture_.Height());
  updateGeometry();
  update();
}

QSize TPictureView::sizeHint() const {
  return {picture_.Width(), picture_.Height()};
}

const QImage& TPictureView::Frame() {
  if (frameValid_) return image_;
  frameValid_ = true;
  image_ = QImage();
  const TGraphic* graphic = picture_.Graphic();
  const int width = picture_.Width();
  const int height = picture_.Height();
  if (!graphic || width <= 0 || height <= 0) {
    frame_.Assign(nullptr);
    return image_;
  }
  // A top-down device image can be handed to Qt row for row as it lies in memory.
  auto store = MakeImage(pfDevice, width, height);
  store->topDown = true;
  if (graphic->Transparent()) {
    // Only a transparent graphic leaves pixels undrawn for the background to show through.
    const uint32_t fill = ColorToBgrx(background_);
    auto* pixels = reinterpret_cast<uint32_t*>(store->pixels.data());
    std::fill(pixels, pixels + store->pixels.size() / 4, fill);
  }
  frame_.SetImage(std::move(store));
  graphic->Draw(frame_.Canvas(), TRect{0, 0, width, height});
  const TBitmapImage& drawn = frame_.Image();
  image_ = QImage(drawn.pixels.data(), drawn.width, drawn.height, qsizetype(drawn.stride),
                  QImage::Format_RGB32);
  return image_;
}

void TPictureView::paintEvent(QPaintEvent*) {
  const QImage& image = Frame();
  if (image.isNull()) return;
  QPainter painter(this);
  QPoint at(0, 0);
  if (center_) at = QPoint((width() - image.width()) / 2, (height() - image.height()) / 2);
  painter.drawImage(at, image);
}

}  // namespace tinct
