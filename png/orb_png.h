#pragma once

#include <memory>
#include <string>

#include "image/bitmap.h"
#include "image/graphic.h"
#include "png/png_error.h"
#include "png/png_types.h"

namespace tinct {

// The graphic for a PNG image: the decoded image, its 8-bit alpha mask (0 opaque, 255
// transparent) and what the reader learnt about the file.
class TOrbPNG : public TGraphic {
 public:
  static const TGraphicClass kClass;

  TOrbPNG();
  ~TOrbPNG() override;

  const TGraphicClass& ClassType() const override { return kClass; }
  void AssignTo(TGraphic* dest) const override;
  void Assign(const TGraphic* source) override;
  void Draw(TCanvas& canvas, const TRect& rect) const override;
  bool GetEmpty() const override { return ImageBitmap->Empty(); }
  int GetHeight() const override { return ImageBitmap->Height(); }
  const TPalette* GetPalette() const override { return ImageBitmap->Palette(); }
  int GetWidth() const override { return ImageBitmap->Width(); }
  void ReadData(TStream& stream) override;
  void SetHeight(int height) override;
  void SetPalette(TPalettePtr palette) override;
  void SetTransparent(bool value) override;
  void SetWidth(int width) override;
  void WriteData(TStream& stream) const override;
  void LoadFromStream(TStream& stream) override;
  // There is no PNG writer in this system; both fail with EInvalidGraphicOperation.
  void SaveToStream(TStream& stream) const override;
  void LoadFromClipboardFormat();
  void SaveToClipboardFormat() const;

  // Makes the graphic's Transparent follow the bitmap's and signals a change.
  void SyncTransparency(const TBitmap& bitmap);

  bool SyncingTransparency = false;
  int ChunkSize = 32768;
  int CompressionLevel = -1;
  uint8_t RowFilter = 1;
  uint8_t Interlace = 0;
  bool Greyscale = false;
  std::unique_ptr<TBitmap> AlphaBitmap;
  std::unique_ptr<TBitmap> ImageBitmap;
  bool HasAlpha = false;
  int BitDepth = 0;
  uint32_t BackgroundColor = clNone;
  uint32_t TransparentKey = clNone;
  std::string Comment;
  double Gamma = 0.45455;
  uint32_t SignificantBits = 0;
  uint8_t ResolutionUnit = 0;
  int ResolutionX = 0;
  int ResolutionY = 0;
  bool SkipMacBinary = true;
  bool StampTime = true;
  TPNGTime ModificationTime;
  TPNGChromaticities Chromaticities{};
  TPNGGifControl GifControl{};

 private:
  // The shared part of LoadFromStream and ReadData.
  void Load(TStream& stream, bool fromForm);
};

}  // namespace tinct
