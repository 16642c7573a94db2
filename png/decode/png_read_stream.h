#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <zlib.h>

#include "image/color.h"
#include "png/decode/buffered_read_stream.h"
#include "png/decode/png_unfilter.h"
#include "png/png_types.h"

namespace tinct {

class TOrbPNGReadStream;
struct PassGeometry;

// Pulls compressed bytes from consecutive IDAT chunks and produces one unfiltered row at a time.
struct RowInflater {
  static constexpr int kInputSize = 32768;

  explicit RowInflater(TOrbPNGReadStream& owner) : owner(owner) {}
  ~RowInflater() { EndInflater(); }
  RowInflater(const RowInflater&) = delete;
  RowInflater& operator=(const RowInflater&) = delete;

  // Each answers false where zlib, the input or the row's filter failed.
  bool StartInflater();
  void EndInflater();
  void ResetInflater();
  bool ReadRow();
  bool InflateRow(uint8_t* target, int count);
  bool FetchInput();
  bool Unfilter();
  // Unfilters the row just inflated into `out`, against `above`; false for an unknown filter.
  bool UnfilterInto(uint8_t* out, const uint8_t* above);
  bool KnownFilter() const { return CurrentRow[0] <= 4; }
  // Set when FetchInput found no more image data: the IDAT chunks or the file ended.
  bool InputEnded = false;

  // The rows of a pass come one after another through NextRow, into CurrentRow. Rows shorter
  // than AheadRowLimit are inflated ahead, many at a time, into a staging buffer and copied out
  // of it (png_inflate_ahead.cpp): zlib's fast loop only runs with 258 bytes of output room, so a
  // row-sized call decodes symbol by symbol. Longer rows are inflated straight into CurrentRow.
  void BeginPassRows(int rows);
  bool NextRow();

  // Rows of at least 4 KiB spend at most 258 / 4096 of their bytes outside zlib's fast loop when
  // inflated on their own; below that, inflating ahead pays for its copy of each row.
  static constexpr int kAheadRowLimit = 4096;
  static constexpr int kStagingSize = 32768;
  // The row length from which rows are inflated on their own; a test sets 0 to compare both
  // ways of reading on the same file.
  static inline thread_local int AheadRowLimit = kAheadRowLimit;

  TOrbPNGReadStream& owner;
  z_stream stream{};
  std::unique_ptr<uint8_t[]> InputBuffer;
  int InputSize = 0;
  int RowBytes = 0;
  uint8_t* CurrentRow = nullptr;
  uint8_t* PreviousRow = nullptr;
  int SourceBitsPerPixel = 0;
  TUnfilterRow UnfilterRow = nullptr;  // chosen for the image's byte distance

 private:
  // Where the row-at-a-time reader would be, in bytes of the current pass: Staging[0] holds the
  // pass's byte StagedFrom, and bytes up to StagedTo have been inflated. Every row that ends by
  // StagedTo is whole and read without error, except FailedRow and those after it.
  void StageAhead(int64_t row);
  void InflateWithin(int64_t row);
  void FailAt(int64_t row) { FailedRow = std::min(FailedRow, row); }
  // The first row whose end is at or past `bytes`: the row in whose call zlib gets there.
  int64_t RowReaching(int64_t bytes) const { return bytes == 0 ? 0 : (bytes - 1) / RowBytes; }
  void DropRowsBefore(int64_t row);
  std::vector<uint8_t> Staging;
  bool Ahead = false;
  int64_t PassRows = 0;
  int64_t StagingRows = 0;
  int64_t NextRowIndex = 0;
  int64_t StagedFrom = 0;
  int64_t StagedTo = 0;
  int64_t FailedRow = INT64_MAX;
};

// Turns the unfiltered PNG row into RowPixels pixels of the bitmap's layout at `out` and, with an
// alpha channel, their mask bytes at `alpha`. Answers the row to place: `out`, or the PNG row
// itself where that is a bitmap row already (PlainRows).
using TRowConverter = const uint8_t* (*)(TOrbPNGReadStream& decoder, uint8_t* out, uint8_t* alpha);
using TPixelPlacer = void (*)(TOrbPNGReadStream& decoder, uint8_t* scanline, const uint8_t* row);

// The PNG decoder: one object per load. Its members are written in three files:
// png_read_stream.cpp (the chunk walk and each chunk's reader), png_image_data.cpp (the row
// inflater and the passes over the image data) and png_rows.cpp (the row routines bound once per
// image, and the bitmap's preparation).
class TOrbPNGReadStream : public TOrbCustomGraphicReadStream {
 public:
  enum : uint8_t { HeaderRead = 1, ImageDataDone = 2, EndReached = 4, PaletteRead = 8 };
  static constexpr uint32_t kIHDR = ChunkCode("IHDR");
  static constexpr uint32_t kIDAT = ChunkCode("IDAT");

  TOrbPNGReadStream();
  ~TOrbPNGReadStream() override;

  void LoadStream() override;
  void PrepareBitmap() override;

  // The row machinery (png_image_data.cpp).
  RowInflater Inflater{*this};
  std::unique_ptr<uint8_t[]> RowBlock;
  int LastPass = 0;
  // The image data comes in Adam7's seven passes rather than one pass of whole rows.
  bool Interlaced() const { return LastPass != 0; }
  int RowPixels = 0;
  int DestRowBytes = 0;
  int DestStart = 0;
  int DestStep = 1;
  int AlphaStart = 0;
  int AlphaStep = 1;
  uint8_t* ConvertedRow = nullptr;
  uint8_t* AlphaRow = nullptr;

  // The chunk walk's state.
  int32_t ChunkRemaining = 0;
  uint32_t ChunkType = 0;
  uint8_t ChunkFlags = 0;
  bool HasAlpha = false;
  bool Greyscale = false;
  bool PaletteAlphaMask = false;
  int Interlace = 0;
  // The header's colour type without its alpha (grey, RGB or palette); none before the header.
  std::optional<TPNGColorType> ColorKind;
  TBitmap* AlphaBitmap = nullptr;
  TBitmap* AlphaTarget = nullptr;
  double Gamma = 0.0;
  uint32_t SignificantBits = 0;
  TPNGTime* ModificationTime = nullptr;
  TPNGChromaticities* Chromaticities = nullptr;
  TPNGGifControl* GifControl = nullptr;
  // Given the chunks the graphic writes back as they were (KeepsChunk), or null.
  std::vector<TPNGChunk>* KeptChunks = nullptr;
  uint32_t BackgroundColor = clNone;
  // A palette tRNS sets the key to kPaletteMarker; PrepareBitmap resolves it to one entry or a
  // mask.
  static constexpr uint32_t kPaletteMarker = 0x01FFFFFF;
  uint32_t TransparentKey = clNone;
  std::array<uint8_t, 256> PaletteAlpha{};
  // How many entries of PaletteAlpha a palette tRNS gave.
  int PaletteAlphaCount = 0;

  // Bound once per image by SelectRowConverter.
  TRowConverter RowConverter = nullptr;
  TPixelPlacer PixelPlacer = nullptr;
  TPixelPlacer AlphaPlacer = nullptr;
  bool PlainRows = false;  // the PNG rows are bitmap rows as they are

  void ReadChunks();
  void ReadHeader();
  void ReadPalette();
  void ReadImageData();
  void MarkEnd() { ChunkFlags |= EndReached; }
  void ReadBackground();
  void ReadChromaticities();
  void ReadGamma();
  void ReadGifControl();
  void ReadPhysicalSize();
  void ReadSignificantBits();
  void ReadText();
  void ReadTime();
  void ReadTransparency();
  // The current chunk into KeptChunks when it is one the graphic writes back, else nothing.
  void KeepChunk();

  // png_image_data.cpp
  void AllocateRowBuffers();
  void FreeRowBuffers();
  void ClearRowPadding(uint8_t* scanline) const;
  void BeginPass(const PassGeometry& g);
  // One pass's rows into the bitmap, counting on from `rowNumber` for the progress; ends early
  // when the reader is stopped.
  void ReadPassRows(const PassGeometry& g, int& rowNumber, int& rowsWritten);
  // Fails with kReadError, its reason naming row y (and the pass) and whether the data ended.
  [[noreturn]] void RowReadError(const PassGeometry& g, int y) const;

  // png_rows.cpp
  void SelectRowConverter();
  void FinishTransparency();
  void FillAlphaFromPalette();

  // The bit depth as IHDR gave it; BitDepth itself is widened for RGB when the image data begins.
  int HeaderBitDepth = 0;

 private:
  bool Has(uint8_t flag) const { return (ChunkFlags & flag) != 0; }
  // Between IHDR and the image data; `beforePalette` adds "before PLTE".
  bool InHeaderSection(bool beforePalette) const;
  // A fixed-size reader met a chunk shorter than it reads: stop there so that the walk stays on
  // the declared chunk boundaries.
  bool Fits(int bytes) const { return ChunkRemaining >= bytes; }
  // The rest of the current chunk; false, with nothing allocated, when the file cannot hold
  // what the chunk declares (the walk then ends). EndOfData tells whether the read was cut.
  bool ReadChunkData(std::vector<uint8_t>& bytes);
  void Keep(std::vector<uint8_t> data);
  uint8_t SampleByte();
  uint32_t ReadRgbSample();
  // The grey or RGB colour of a grey or RGB image's bKGD or tRNS; false, with nothing read, when
  // the chunk is too short for it.
  bool ReadSampleColour(uint32_t& colour);
  void CheckImageSize() const;
};

}  // namespace tinct
