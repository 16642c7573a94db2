/*
 * TBitmap keeps its pixels in a shared TBitmapImage. Assign from another bitmap shares that image,
 * and every write path goes through MutableImage, which clones the image while it is shared and
 * drops the kept file bytes and colour counts. Size and format changes build a whole new image and
 * swap it in, either copying the overlapping pixels or converting each row through a decoder and
 * an encoder. Loading and saving use ReadBmp and WriteBmp, and ReadData and WriteData wrap those
 * bytes in a 4-byte length.
 */
#include "image/bitmap.h"

#include <algorithm>
#include <cstring>

#include "image/bmp_io.h"
#include "image/canvas.h"
#include "image/exceptions.h"
#include "image/pixel_rows.h"
#include "image/scaled_copy.h"
#include "image/stream.h"

namespace tinct {

namespace {
std::unique_ptr<TGraphic> NewBitmap() {
  return std::make_unique<TBitmap>();
}
}  // namespace

// The class record pairs the name with NewBitmap, which makes an empty TBitmap.
const TGraphicClass TBitmap::kClass{"TBitmap", nullptr, &NewBitmap};

// A new bitmap holds a 0 x 0 device-format image, so it has no pixel store.
TBitmap::TBitmap() : image_(MakeImage(pfDevice, 0, 0)) {}

TBitmap::~TBitmap() = default;

// Copy-on-write: the image is cloned only while another owner holds it. Clone does not carry the
// kept file bytes.
void TBitmap::MakePrivate() {
  if (image_.use_count() > 1) image_ = image_->Clone();
}

// Every path that may change pixels comes through here, so the RLE bytes and colour counts kept
// from a file are dropped once the pixels may no longer match them.
TBitmapImage& TBitmap::MutableImage() {
  MakePrivate();
  image_->keptFile.clear();
  image_->colorsUsed = 0;
  image_->colorsImportant = 0;
  return *image_;
}

// MutableImage, and with it a possible clone, is called only when there are kept bytes or counts
// to drop; otherwise a shared image stays shared.
const TBitmapImage& TBitmap::SourceImage() {
  const TBitmapImage& image = *image_;
  if (!image.keptFile.empty() || image.colorsUsed != 0 || image.colorsImportant != 0)
    MutableImage();
  return *image_;
}

// Sends no Changed notice; callers such as LoadFromStream send it themselves.
void TBitmap::SetImage(std::unique_ptr<TBitmapImage> image) {
  image_ = std::move(image);
}

// A null source resets the bitmap to an empty device image with automatic transparency. A TBitmap
// source shares its image, which is copied only on the first write, and assigning a bitmap to
// itself does nothing. Any other graphic is asked to assign itself here.
void TBitmap::Assign(const TGraphic* source) {
  if (!source) {
    image_ = MakeImage(pfDevice, 0, 0);
    SetTransparentFlag(false);
    transparentColor_ = clNotSet;
    transparentMode_ = tmAuto;
  } else if (auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
    if (bitmap == this) return;
    image_ = bitmap->image_;
    SetTransparentFlag(bitmap->Transparent());
    transparentColor_ = bitmap->transparentColor_;
    transparentMode_ = bitmap->transparentMode_;
  } else {
    source->AssignTo(this);
    return;  // the source's AssignTo ends with an Assign from a Bitmap
  }
  // The palette-modified flag is raised only when the result has a palette.
  if (GetPalette()) SetPaletteModified(true);
  Changed(this);
}

void TBitmap::Changed(void* sender) {
  TGraphic::Changed(sender);
}

// An image with kept file bytes but no pixel store still counts as not empty.
bool TBitmap::GetEmpty() const {
  return !image_->HasPixels() && image_->keptFile.empty();
}

// An explicit palette wins. An indexed image with a colour table gets a palette built on first
// read and cached in tablePalette, which CopyFormat and SetPalette reset.
const TPalette* TBitmap::GetPalette() const {
  if (image_->palette) return image_->palette.get();
  if (image_->Indexed() && !image_->colorTable.empty()) {
    if (!image_->tablePalette) image_->tablePalette = PaletteFromColorTable(image_->colorTable);
    return image_->tablePalette.get();
  }
  return nullptr;
}

// For an indexed image, each colour table entry is rewritten from the palette entry at the same
// index, and entries past the palette's end become zero. For example, a 16-entry table given a
// 2-entry palette keeps entries 0 and 1 and zeroes entries 2 through 15. The table's size never
// changes, and a null palette leaves the table untouched.
void TBitmap::SetPalette(TPalettePtr palette) {
  TBitmapImage& image = MutableImage();
  if (palette && image.Indexed()) {
    const auto entries = palette->Entries();
    for (size_t i = 0; i < image.colorTable.size(); ++i) {
      image.colorTable[i] = i < entries.size()
                                ? TRGBQuad{entries[i].blue, entries[i].green, entries[i].red, 0}
                                : TRGBQuad{};
    }
  }
  image.tablePalette.reset();
  image.palette = std::move(palette);
  SetPaletteModified(true);
  Changed(this);
}

// The colour is encoded for the image passed in, so Resize encodes it for the new image's format.
uint32_t TBitmap::FillValue(const TBitmapImage& image) const {
  const TColor brush = canvas_ ? canvas_->BrushColor() : clWhite;
  return EncodePixelValue(image, ResolveColor(brush));
}

// Negative sizes clamp to 0. The new image takes the old image's format, is filled with the fill
// value, and then receives the overlapping top-left area. For example, going from 10 x 4 to 6 x 8
// copies 6 pixels in each of rows 0 to 3 and leaves rows 4 to 7 as fill. The old image is never
// written, so other owners of it keep their pixels. Resize sends no Changed notice; its callers
// do.
void TBitmap::Resize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  const TBitmapImage& old = *image_;
  auto next = std::make_unique<TBitmapImage>();
  next->width = width;
  next->height = height;
  next->CopyFormat(old);
  const uint32_t white = FillValue(*next);
  // White is usually one byte repeated (24-bit, indexed); then the store is made white at once.
  const std::optional<uint8_t> whiteByte = RepeatedByte(white, next->bitsPerPixel);
  AllocatePixels(*next, whiteByte.value_or(0));
  if (next->HasPixels()) {
    // Without a repeated byte, each row gets the value pixel by pixel, and the row padding stays 0
    // from the allocation.
    if (!whiteByte)
      for (int y = 0; y < height; ++y) FillRow(next->Row(y), width, next->bitsPerPixel, white);
    if (old.HasPixels()) {
      const int w = std::min(width, old.width);
      const int h = std::min(height, old.height);
      for (int y = 0; y < h; ++y) CopyRowPixels(old.Row(y), next->Row(y), w, next->bitsPerPixel);
    }
  }
  image_ = std::move(next);
}

// Like Resize, but no old pixels are copied and the store is left unset. The fill value is
// answered so that the caller can pass it to FillRows.
uint32_t TBitmap::SetSizeUnfilled(int width, int height) {
  auto next = std::make_unique<TBitmapImage>();
  next->width = std::max(width, 0);
  next->height = std::max(height, 0);
  next->CopyFormat(*image_);
  const uint32_t value = FillValue(*next);
  AllocateUnfilledPixels(*next);
  image_ = std::move(next);
  Changed(this);
  return value;
}

// The range is clamped to [0, height), so when from is not below to nothing is filled. A shared
// image is made private first.
void TBitmap::FillRows(int from, int to, uint32_t value) {
  TBitmapImage& image = MutableImage();
  const std::optional<uint8_t> repeated = RepeatedByte(value, image.bitsPerPixel);
  // As Resize fills: the whole row with a repeated byte, else the pixels and zero padding.
  for (int y = std::max(from, 0); y < std::min(to, image.height); ++y) {
    uint8_t* row = image.Row(y);
    std::memset(row, repeated.value_or(0), image.stride);
    if (!repeated) FillRow(row, image.width, image.bitsPerPixel, value);
  }
}

// An unchanged width neither resizes nor sends a Changed notice; SetHeight follows the same rule.
void TBitmap::SetWidth(int width) {
  if (width == image_->width) return;
  Resize(width, image_->height);
  Changed(this);
}

void TBitmap::SetHeight(int height) {
  if (height == image_->height) return;
  Resize(image_->width, height);
  Changed(this);
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == image_->format) return;
  // The new image comes with the format's default table, built from the current palette for the
  // 1-bit format. Each row is decoded to colours in a one-row buffer and then encoded into the new
  // format, with nearest-colour matching against the new table.
  if (format == pfCustom) throw EInvalidGraphic(msg::kInvalidPixelFormat);
  const TBitmapImage& old = *image_;
  auto next = MakeImage(format, old.width, old.height, GetPalette());
  if (old.HasPixels()) {
    const RowDecoder decode = SelectRowDecoder(old);
    const RowEncoder encode = SelectRowEncoder(*next);
    NearestColor nearest(next->colorTable);
    std::vector<uint32_t> colours(size_t(old.width));
    for (int y = 0; y < old.height; ++y) {
      decode(old, old.Row(y), 0, old.width, colours.data());
      encode(*next, nearest, colours.data(), 0, old.width, next->Row(y));
    }
  }
  image_ = std::move(next);
  if (GetPalette()) SetPaletteModified(true);
  Changed(this);
}

void TBitmap::SetHandleType(THandleType type) {
  if (type == HandleType()) return;
  // With a store present, switching to the device kind converts through SetPixelFormat. Switching
  // to the independent kind only relabels the image as 32-bit; the bits per pixel and the pixel
  // bytes stay as they are. The empty-image path below returns without a Changed notice.
  if (!image_->HasPixels()) {
    // Only the kind is recorded; the next image is made in it. The device kind is always the
    // device format's own layout, whatever the empty image held before.
    TBitmapImage& image = MutableImage();
    if (type == bmDDB) {
      auto device = MakeImage(pfDevice, image.width, image.height);
      device->palette = std::move(image.palette);
      image_ = std::move(device);
      return;
    }
    image.device = false;
    if (image.format == pfDevice) image.format = pf32bit;
    return;
  }
  if (type == bmDDB) {
    SetPixelFormat(pfDevice);
    return;
  }
  TBitmapImage& image = MutableImage();
  image.device = false;
  image.format = pf32bit;
  Changed(this);
}

// In fixed mode the stored colour is answered. In automatic mode it is the pixel at column 0 of
// the bottom row, and clNone when there is no store.
TColor TBitmap::TransparentColor() const {
  if (transparentMode_ == tmFixed) return transparentColor_;
  if (!image_->HasPixels()) return clNone;
  return BgrxToColor(ReadPixel(*image_, 0, image_->height - 1));
}

void TBitmap::SetTransparentColor(TColor color) {
  MakePrivate();
  transparentColor_ = color;
  // Setting clNotSet puts the bitmap back in automatic mode.
  transparentMode_ = color == clNotSet ? tmAuto : tmFixed;
  Changed(this);
}

uint32_t TBitmap::ResolveColor(TColor color) const {
  // A palette-index colour uses its low byte as the index. An indexed image reads it from its
  // colour table, and any other image reads it from its palette. An index out of range gives 0;
  // for example, index 5 on a 4-entry 2-bit table gives 0.
  if (IsPaletteIndexColor(color)) {
    const size_t i = color & 0xFF;
    if (image_->Indexed()) {
      return i < image_->colorTable.size() ? QuadToBgrx(image_->colorTable[i]) : 0;
    }
    if (const TPalette* p = GetPalette(); p && i < p->EntryCount()) {
      const TPaletteEntry e = p->Entries()[i];
      return ColorToBgrx(MakeColor(e.red, e.green, e.blue));
    }
    return 0;
  }
  // Any other colour keeps only its low 24 bits.
  return ColorToBgrx(color & 0x00FFFFFF);
}

uint8_t* TBitmap::ScanLine(int row) {
  // The row is checked before MutableImage is called, so a rejected call never clones a shared
  // image.
  if (row < 0 || row >= image_->height || !image_->HasPixels())
    throw EInvalidGraphicOperation(msg::kScanLineRange);
  return MutableImage().Row(row);
}

TCanvas& TBitmap::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TCanvas>(*this);
  return *canvas_;
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) const {
  // An empty image or an empty rectangle draws nothing. In transparent mode, pixels of the
  // resolved transparent colour are skipped. The target bitmap is written through MutableImage,
  // and its owner is then notified.
  if (!image_->HasPixels() || rect.Width() <= 0 || rect.Height() <= 0) return;
  std::optional<uint32_t> skip;
  if (Transparent()) skip = ResolveColor(TransparentColor());
  TBitmapImage& dest = canvas.Handle().MutableImage();
  CopyScaled(dest, rect, *image_, TRect{0, 0, image_->width, image_->height}, skip);
  canvas.Owner().Changed(&canvas.Owner());
}

void TBitmap::LoadFromStream(TStream& stream) {
  // If ReadBmp throws, SetImage never runs and the old image stays in place.
  SetImage(ReadBmp(stream));
  if (GetPalette()) SetPaletteModified(true);
  Changed(this);
}

void TBitmap::SaveToStream(TStream& stream) const {
  WriteBmp(*image_, stream);
}

// The 4-byte length is capped at the bytes left in the stream. For example, a length of 1,000,000
// with 100 bytes left reads only those 100 bytes.
void TBitmap::ReadData(TStream& stream) {
  uint32_t size = 0;
  stream.ReadBuffer(&size, 4);
  std::vector<uint8_t> bytes(std::min<uint64_t>(size, uint64_t(stream.Size() - stream.Position())));
  stream.ReadBuffer(bytes.data(), bytes.size());
  TMemoryStream data(std::move(bytes));
  LoadFromStream(data);
}

// The mirror of ReadData: the BMP byte count, then the BMP bytes.
void TBitmap::WriteData(TStream& stream) const {
  TMemoryStream data;
  SaveToStream(data);
  const uint32_t size = uint32_t(data.Size());
  stream.WriteBuffer(&size, 4);
  stream.WriteBuffer(data.Memory(), data.Bytes().size());
}

void TBitmap::LoadFromClipboardFormat() {
  throw EInvalidGraphicOperation(msg::kNoClipboard);
}
void TBitmap::SaveToClipboardFormat() const {
  throw EInvalidGraphicOperation(msg::kNoClipboard);
}

}  // namespace tinct
