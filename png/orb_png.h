#pragma once

#include <memory>
#include <string>
#include <vector>

#include "image/bitmap.h"
#include "image/graphic.h"
#include "png/png_error.h"
#include "png/png_types.h"

namespace tinct {

// The graphic for a PNG image: the decoded image, its 8-bit alpha mask (0 opaque, 255
// transparent) and what the reader learnt about the file.
//
// Saving (SaveToStream, SaveToFile, and encode/png_writer.h for other settings) writes the image
// as the graphic knows it; encode/png_write_plan.h says what each kind of image becomes.
// An empty image writes nothing. SaveToFile never leaves a half-written file (see
// SaveFileReplacing).
//
// To save a loaded file with new pixels and everything else kept: give ImageBitmap the new
// image of the same size and palette (ImageBitmap->Assign(&bitmap), or Assign(&bitmap), which
// also takes its transparency), keep StampTime false (ModificationTime is then the file's
// tIME) and call SaveToFile. To save a Bitmap that came from elsewhere without gAMA or tIME:
//   TOrbPNG png; png.Assign(&bitmap); png.Gamma = 0; png.StampTime = false;
//   png.ModificationTime = {}; png.SaveToFile(name);
// Assigning one TOrbPNG to another keeps the destination's HasAlpha and BitDepth; a copy that
// is to be saved with the source's alpha and depth takes those two as well. A new graphic
// filters no row (RowFilter None); saving commands are meant to set rfByImageKind.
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
  // Both write the PNG file with the saving settings below, nothing for an empty image. A
  // stream that cannot take the bytes fails with EWriteError.
  void WriteData(TStream& stream) const override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) const override;
  void LoadFromClipboardFormat();
  void SaveToClipboardFormat() const;

  // Makes the graphic's Transparent follow the bitmap's and signals a change.
  void SyncTransparency(const TBitmap& bitmap);

  // The saving settings, as one encoding's.
  TPNGCompression Compression() const;

  bool SyncingTransparency = false;
  // Saving settings: bytes of image data per IDAT chunk (256..100000), the deflate level
  // (libdeflate's 0..12, -1 the writer's default), and the row filters (TPNGRowFilter; 1 is
  // None on every row).
  int ChunkSize = 32768;
  int CompressionLevel = -1;
  uint8_t RowFilter = rfNone;
  // zlib's other settings, kept with the graphic and copied by Assign; libdeflate, which the
  // writer deflates with, has none of them.
  int CompressionStrategy = -1;
  int CompressionMemLevel = 8;
  int CompressionWindowBits = 15;
  // Threads that may deflate a large image's data at once; the file is the same for any number.
  int CompressionThreads = 1;
  uint8_t Interlace = 0;
  bool Greyscale = false;
  std::unique_ptr<TBitmap> AlphaBitmap;
  std::unique_ptr<TBitmap> ImageBitmap;
  bool HasAlpha = false;
  int BitDepth = 0;
  uint32_t BackgroundColor = clNone;
  uint32_t TransparentKey = clNone;
  // The tRNS table of the last palette file: the alphas of its first entries, as many as the
  // file gave; empty when it had none. Written back byte for byte.
  std::vector<uint8_t> PaletteAlpha;
  // The file's chunks that no field below holds and that stay true of new pixels (sRGB, iCCP,
  // tEXt other than comments, zTXt, iTXt, and every other ancillary chunk marked safe to copy),
  // in the file's order; written back byte for byte, each in its place.
  std::vector<TPNGChunk> KeptChunks;
  // Latin-1 text, as the file had it; several comments are joined as the reader joins them
  // (each followed by CR LF, a CR LF between two) and written back as one tEXt chunk each.
  std::string Comment;
  double Gamma = 0.45455;
  uint32_t SignificantBits = 0;
  uint8_t ResolutionUnit = 0;
  int ResolutionX = 0;
  int ResolutionY = 0;
  bool SkipMacBinary = true;
  // Saving writes the time of saving as tIME; off, it writes ModificationTime.
  bool StampTime = true;
  TPNGTime ModificationTime;
  TPNGChromaticities Chromaticities{};
  TPNGGifControl GifControl{};

 private:
  // The shared part of LoadFromStream and ReadData.
  void Load(TStream& stream, bool fromForm);
};

}  // namespace tinct
