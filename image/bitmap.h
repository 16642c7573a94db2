#pragma once

#include <memory>

#include "image/bitmap_image.h"
#include "image/color.h"
#include "image/graphic.h"
#include "image/pixel_format.h"

namespace tinct {

class TCanvas;

// The in-memory image. Bitmaps share one TBitmapImage on Assign and copy it on their first write.
class TBitmap : public TGraphic {
 public:
  static const TGraphicClass kClass;

  TBitmap();
  ~TBitmap() override;

  const TGraphicClass& ClassType() const override { return kClass; }

  void Assign(const TGraphic* source) override;
  void Changed(void* sender) override;
  void Draw(TCanvas& canvas, const TRect& rect) const override;
  bool GetEmpty() const override;
  int GetHeight() const override { return image_->height; }
  const TPalette* GetPalette() const override;
  int GetWidth() const override { return image_->width; }
  void ReadData(TStream& stream) override;
  void SetHeight(int height) override;
  void SetPalette(TPalettePtr palette) override;
  void SetWidth(int width) override;
  void WriteData(TStream& stream) const override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) const override;
  // There is no clipboard here; both fail with EInvalidGraphicOperation.
  virtual void LoadFromClipboardFormat();
  virtual void SaveToClipboardFormat() const;

  // The handle for the windowing system and of the transparency mask: here the image itself.
  virtual const TBitmapImage* GetHandle() const { return image_.get(); }
  virtual const TBitmapImage* GetMaskHandle() const { return image_.get(); }
  virtual void SetHandleType(THandleType type);

  TPixelFormat PixelFormat() const { return image_->format; }
  void SetPixelFormat(TPixelFormat format);
  THandleType HandleType() const { return image_->device ? bmDDB : bmDIB; }

  TColor TransparentColor() const;
  void SetTransparentColor(TColor color);
  TTransparentMode TransparentMode() const { return transparentMode_; }

  // The first byte of row `row` (row 0 at the top); counts as a write.
  uint8_t* ScanLine(int row);

  // For a reader that writes whole rows itself: the size of SetWidth then SetHeight, with the
  // pixel bytes left unset. Answers the pixel value SetHeight would have filled them with, which
  // FillRows gives the rows [from, to) that the reader did not write.
  uint32_t SetSizeUnfilled(int width, int height);
  void FillRows(int from, int to, uint32_t value);

  // Made on first use; belongs to this Bitmap.
  TCanvas& Canvas();
  bool HasCanvas() const { return canvas_ != nullptr; }

  // The image as it stands, for readers of pixels that must not count as a write.
  const TBitmapImage& Image() const { return *image_; }
  // The image made private for writing, with the kept file bytes and colour counts dropped.
  TBitmapImage& MutableImage();
  // The image as the source of a scaled copy. Taking a surface counts as a write, so the kept
  // file bytes and colour counts go; the pixels are only read, so the image is made private
  // only when there is something to drop.
  const TBitmapImage& SourceImage();
  // Replaces the image with a new private one (the BMP reader's and the converters' result).
  void SetImage(std::unique_ptr<TBitmapImage> image);

  // Resolves a colour, including the palette-index form, to 0x00RRGGBB for this image.
  uint32_t ResolveColor(TColor color) const;

 private:
  void MakePrivate();
  void Resize(int width, int height);
  // The pixel value new pixels take: the canvas brush's colour, white without a canvas.
  uint32_t FillValue(const TBitmapImage& image) const;

  std::shared_ptr<TBitmapImage> image_;
  TColor transparentColor_ = clNotSet;
  TTransparentMode transparentMode_ = tmAuto;
  std::unique_ptr<TCanvas> canvas_;
};

}  // namespace tinct
