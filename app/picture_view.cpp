#include "app/picture_view.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

#include "image/bitmap_image.h"
#include "image/canvas.h"
#include "image/size_limits.h"

namespace tinct {

namespace {

bool ShownAsItLies(const TBitmapImage& image, int width, int height) {
  return image.device && image.topDown && image.Layout() == PixelLayout::Bgrx32 &&
         image.width == width && image.height == height && image.HasPixels();
}

QImage WrapDeviceRows(const TBitmapImage& image) {
  return QImage(image.pixels.data(), image.width, image.height, qsizetype(image.stride),
                QImage::Format_RGB32);
}

}  // namespace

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

void TPictureView::SetShrinkToFit(bool value) {
  shrinkToFit_ = value;
  update();
}

QRect TPictureView::PlacedRect() const {
  QSize size(picture_.Width(), picture_.Height());
  if (shrinkToFit_ && (size.width() > width() || size.height() > height()))
    size.scale(this->size(), Qt::KeepAspectRatio);
  QPoint at(0, 0);
  if (center_) at = QPoint((width() - size.width()) / 2, (height() - size.height()) / 2);
  return {at, size};
}

void TPictureView::SetBackground(TColor color) {
  background_ = color;
  frameValid_ = false;
  update();
}

void TPictureView::SetAlphaMask(std::shared_ptr<const TBitmap> mask, int scale) {
  alphaMask_ = std::move(mask);
  maskScale_ = std::max(1, scale);
  frameValid_ = false;
  update();
}

const TBitmapImage* TPictureView::UsableMask() const {
  if (!alphaMask_) return nullptr;
  const TBitmapImage& mask = alphaMask_->Image();
  if (mask.bitsPerPixel != 8 || !mask.HasPixels() ||
      int64_t(mask.width) * maskScale_ != picture_.Width() ||
      int64_t(mask.height) * maskScale_ != picture_.Height())
    return nullptr;
  return &mask;
}

// Each drawn pixel of `area` (picture coordinates) becomes its colour over the background by its
// alpha: colour * alpha + background * (255 - alpha), rounded, in every channel.
void TPictureView::BlendOverBackground(TBitmapImage& drawn, const QRect& area) const {
  const TBitmapImage* mask = UsableMask();
  if (!mask) return;
  const uint32_t ground = ColorToBgrx(background_);
  const int groundChannels[3] = {int(ground & 0xff), int(ground >> 8 & 0xff),
                                 int(ground >> 16 & 0xff)};
  for (int y = 0; y < area.height(); ++y) {
    const uint8_t* maskRow = mask->Row((area.y() + y) / maskScale_);
    uint8_t* row = drawn.Row(y);
    for (int x = 0; x < area.width(); ++x) {
      const int clear = maskRow[(area.x() + x) / maskScale_];
      if (clear == 0) continue;
      uint8_t* pixel = row + size_t(x) * 4;
      for (int c = 0; c < 3; ++c)
        pixel[c] = uint8_t((pixel[c] * (255 - clear) + groundChannels[c] * clear + 127) / 255);
    }
  }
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

// The part `area` of the picture, in picture coordinates, drawn into a top-down device store
// held by `store`.
QImage TPictureView::DrawPart(const TGraphic& graphic, const QRect& area, TBitmap& store) const {
  auto image = MakeImage(pfDevice, area.width(), area.height());
  image->topDown = true;
  if (graphic.Transparent()) {
    // Only a transparent graphic leaves pixels undrawn for the background to show through.
    const uint32_t fill = ColorToBgrx(background_);
    auto* pixels = reinterpret_cast<uint32_t*>(image->pixels.data());
    std::fill(pixels, pixels + image->pixels.size() / 4, fill);
  }
  store.SetImage(std::move(image));
  graphic.Draw(store.Canvas(), TRect{-area.x(), -area.y(), picture_.Width() - area.x(),
                                     picture_.Height() - area.y()});
  BlendOverBackground(store.MutableImage(), area);
  return WrapDeviceRows(store.Image());
}

const QImage& TPictureView::Frame() {
  if (frameValid_) return image_;
  frameValid_ = true;
  image_ = QImage();
  frame_.Assign(nullptr);
  const TGraphic* graphic = picture_.Graphic();
  const int width = picture_.Width();
  const int height = picture_.Height();
  if (!graphic || width <= 0 || height <= 0) return image_;
  // A top-down device image can be handed to Qt row for row as it lies in memory: an opaque
  // Bitmap that already is one (the "After" view's scaled copy) is shown as it stands, and
  // anything else is drawn into one.
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(graphic);
      bitmap && !bitmap->Transparent() && !UsableMask() &&
      ShownAsItLies(bitmap->Image(), width, height)) {
    // Shares the pixels: a later write to the picture's Bitmap copies them first.
    frame_.Assign(bitmap);
    return image_ = WrapDeviceRows(frame_.Image());
  }
  // A picture whose device copy would pass the pixel-store limit is drawn a visible part at a
  // time when painted instead.
  if (!CheckedStoreSize(width, height, 32)) return image_;
  return image_ = DrawPart(*graphic, QRect(0, 0, width, height), frame_);
}

void TPictureView::paintEvent(QPaintEvent* event) {
  const TGraphic* graphic = picture_.Graphic();
  if (!graphic || picture_.Width() <= 0 || picture_.Height() <= 0) return;
  QPainter painter(this);
  const QRect placed = PlacedRect();
  const QPoint at = placed.topLeft();
  // Only the part asked for: a large picture in a scroll box shows a small piece of itself.
  const QRect shown = event->rect().intersected(placed);
  if (shown.isEmpty()) return;
  // Painting runs outside every handler: nothing here may throw into the event loop, so a
  // part that cannot be drawn is left as the background.
  try {
    const QImage& frame = Frame();
    if (placed.width() != picture_.Width() || placed.height() != picture_.Height()) {
      if (frame.isNull()) return;  // only a picture held whole is shrunk
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(placed, frame);
      return;
    }
    if (!frame.isNull()) {
      painter.drawImage(shown.topLeft(), frame, shown.translated(-at));
      return;
    }
    TBitmap part;
    const QImage image = DrawPart(*graphic, shown.translated(-at), part);
    painter.drawImage(shown.topLeft(), image);
  } catch (const std::exception&) {
  }
}

}  // namespace tinct
