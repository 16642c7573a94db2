// TOrbPNGReadStream (png_read_stream.h): the row inflater and the passes over the image data.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "image/bitmap.h"
#include "image/scope_exit.h"
#include "image/size_limits.h"
#include "png/decode/png_read_stream.h"
#include "png/png_error.h"
#include "png/png_palette.h"
#include "png/png_passes.h"
#include "png/zlib_heap.h"

namespace tinct {

bool RowInflater::StartInflater() {
  EndInflater();
  InputBuffer.reset(new (std::nothrow) uint8_t[kInputSize]);
  if (!InputBuffer) return false;
  stream = z_stream{};
  InputEnded = false;
  stream.next_in = InputBuffer.get();
  stream.avail_in = 0;
  InputSize = kInputSize;
  stream.zalloc = &ZlibHeapAlloc;
  stream.zfree = &ZlibHeapFree;
  stream.opaque = nullptr;
  return inflateInit(&stream) == Z_OK;
}

void RowInflater::EndInflater() {
  if (InputBuffer) {
    InputBuffer.reset();
    InputSize = 0;
  }
  // Harmless on a stream that was never started or has already ended.
  inflateEnd(&stream);
}

void RowInflater::ResetInflater() {
  inflateReset(&stream);
  stream.next_in = InputBuffer.get();
  stream.avail_in = 0;
}

bool RowInflater::ReadRow() {
  return NextRow() && Unfilter();
}

bool RowInflater::InflateRow(uint8_t* target, int count) {
  stream.next_out = target;
  stream.avail_out = uInt(count);
  while (stream.avail_out > 0) {
    if (stream.avail_in == 0 && !FetchInput()) return false;
    const int result = inflate(&stream, Z_NO_FLUSH);
    if (result < 0) return false;
    // A stream that ended, or that wants a dictionary we never have, cannot fill the row; zlib
    // would answer the dictionary request again on every call.
    if (result == Z_NEED_DICT) return false;
    if (result == Z_STREAM_END && stream.avail_out > 0) return false;
  }
  return true;
}

bool RowInflater::FetchInput() {
  TOrbPNGReadStream& d = owner;
  if (d.ChunkRemaining <= 0) {
    // Encoders that flush leave IDAT chunks of length 0 inside the run: they hold nothing, and
    // reading them would ask for no bytes, which stops the reader. Each pass of the loop
    // consumes a chunk header or halts the stream, so it always ends.
    do {
      d.ReadLongBE();  // the finished chunk's CRC, never checked
      d.ChunkRemaining = int32_t(d.ReadLongBE());
      d.ChunkType = d.ReadLongBE();
      if (d.ChunkType != TOrbPNGReadStream::kIDAT) {
        InputEnded = true;
        return false;
      }
    } while (d.ChunkRemaining == 0);
  }
  const int n = std::min(d.ChunkRemaining, InputSize);
  // 0 bytes asked for stop the reader. zlib only reads its input, wherever it lies.
  stream.next_in = const_cast<uint8_t*>(d.ReadBlockInPlace(InputBuffer.get(), n));
  stream.avail_in = 0;
  if (d.EndOfData) {
    InputEnded = true;
    return false;
  }
  if (n > 0 && !d.Stopped) {
    stream.avail_in = uInt(n);
    d.ChunkRemaining -= n;
  }
  return true;
}

bool RowInflater::Unfilter() {
  return UnfilterInto(CurrentRow + 1, PreviousRow + 1);
}

bool RowInflater::UnfilterInto(uint8_t* out, const uint8_t* above) {
  return UnfilterRow(CurrentRow[0], CurrentRow + 1, out, above, RowBytes - 1);
}

void TOrbPNGReadStream::AllocateRowBuffers() {
  FreeRowBuffers();
  const int pngRow = RowStride(Width, Inflater.SourceBitsPerPixel) + 4;
  DestRowBytes = RowStride(Width, DestBitCount);
  const int converted = DestRowBytes + 4;
  const int alpha = RowStride(Width, 8);
  const size_t total = 2 * size_t(pngRow) + size_t(converted) + size_t(alpha);
  // Cleared, so that nothing read from the buffers depends on what the heap held.
  RowBlock = std::make_unique<uint8_t[]>(total);
  Inflater.CurrentRow = RowBlock.get();
  Inflater.PreviousRow = Inflater.CurrentRow + pngRow;
  ConvertedRow = Inflater.PreviousRow + pngRow;
  AlphaRow = ConvertedRow + converted;
}

// Zeroes the padding of a row the decoder writes whole, so that the bitmap's bytes do not depend
// on what the pixel store held: the padding lies within the last four bytes, and the row's own
// bytes then overwrite as many of them as they reach.
void TOrbPNGReadStream::ClearRowPadding(uint8_t* scanline) const {
  std::memset(scanline + DestRowBytes - 4, 0, 4);
}

void TOrbPNGReadStream::FreeRowBuffers() {
  RowBlock.reset();
  Inflater.CurrentRow = Inflater.PreviousRow = ConvertedRow = AlphaRow = nullptr;
}

// Refuses sizes that no bitmap of this system can hold, before anything is sized from them.
void TOrbPNGReadStream::CheckImageSize() const {
  if (!Has(HeaderRead)) return;  // a fresh decoder's 0 x 0 makes an empty bitmap and no rows
  // RowStride works in int: the bits of every row it is asked for must fit there.
  const auto rowFits = [this](int bits) { return int64_t(Width) * bits + 31 <= INT32_MAX; };
  // Only an alpha channel or a palette with partial transparency makes the 8-bit mask.
  const bool mask = HasAlpha || (ColorKind == ctPalette && TransparentKey == kPaletteMarker);
  const bool fits = Width > 0 && Height > 0 && rowFits(Inflater.SourceBitsPerPixel) &&
                    rowFits(DestBitCount) && rowFits(8) &&
                    CheckedStoreSize(Width, Height, DestBitCount).has_value() &&
                    (!mask || CheckedStoreSize(Width, Height, 8).has_value());
  // Every row buffer is at most a stride plus a few bytes; 32-bit arithmetic must hold them.
  if (!fits || RowStride(Width, Inflater.SourceBitsPerPixel) > (INT32_MAX - 64) / 2)
    throw EOrbPNG(pngmsg::kImageSize);
}

// Where the pass's RowPixels pixels go in the bitmap's and the mask's rows, and its first row's
// zero row above.
void TOrbPNGReadStream::BeginPass(const PassGeometry& g) {
  if (Interlaced()) {
    AlphaStart = g.firstColumn;
    AlphaStep = g.columnStep;
    const int unit = DestBitCount == 24 ? 3 : 1;
    DestStart = g.firstColumn * unit;
    DestStep = g.columnStep * unit;
  } else {
    DestStart = 0;
    DestStep = 1;
  }
  Inflater.RowBytes = int(RowBytes(RowPixels, Inflater.SourceBitsPerPixel)) + 1;
  std::memset(Inflater.PreviousRow, 0, size_t(Inflater.RowBytes));
  Inflater.BeginPassRows(PassCount(DestBitmap->Height(), g.firstRow, g.rowStep));
}

void TOrbPNGReadStream::RowReadError(const PassGeometry& g, int y) const {
  // The window shows the message alone; the reason tells where, for a file cut short.
  std::string where = "row " + std::to_string(y) + " of " + std::to_string(DestBitmap->Height());
  if (Interlaced()) where += ", Adam7 pass " + std::to_string(&g - kAdam7 + 1);
  throw EOrbPNG(pngmsg::kReadError,
                Inflater.InputEnded ? "the image data end at " + where : "could not read " + where);
}

void TOrbPNGReadStream::ReadPassRows(const PassGeometry& g, int& rowNumber, int& rowsWritten) {
  const int h = DestBitmap->Height();
  // Rows of every column (a whole image, or Adam7's last pass in whole bytes) go straight into
  // the bitmap; the bitmap's row that the pass wrote last is then the row above. A whole
  // image's rows get zero padding (ClearRowPadding).
  const bool wholeRows = g.columnStep == 1 && (!Interlaced() || DestBitCount >= 8);
  const uint8_t* above = Inflater.PreviousRow + 1;
  for (int y = g.firstRow; y < h; y += g.rowStep) {
    uint8_t* scanline = DestBitmap->ScanLine(y);
    uint8_t* alphaLine = AlphaTarget ? AlphaTarget->ScanLine(y) : nullptr;
    if (wholeRows && PlainRows) {
      if (!Inflater.NextRow() || !Inflater.KnownFilter()) RowReadError(g, y);
      if (!Interlaced()) ClearRowPadding(scanline);
      Inflater.UnfilterInto(scanline, above);
      above = scanline;
    } else if (wholeRows) {
      if (!Inflater.ReadRow()) RowReadError(g, y);
      if (!Interlaced()) ClearRowPadding(scanline);
      RowConverter(*this, scanline, alphaLine ? alphaLine : AlphaRow);
      std::swap(Inflater.CurrentRow, Inflater.PreviousRow);
    } else {
      if (!Inflater.ReadRow()) RowReadError(g, y);
      PixelPlacer(*this, scanline, RowConverter(*this, ConvertedRow, AlphaRow));
      if (alphaLine) AlphaPlacer(*this, alphaLine, AlphaRow);
      std::swap(Inflater.CurrentRow, Inflater.PreviousRow);
    }
    rowsWritten = y + 1;
    if (rowNumber % 4 == 2 || h < 4) StepProgress(rowNumber);
    ++rowNumber;
    if (Stopped) return;
  }
}

void TOrbPNGReadStream::ReadImageData() {
  if (Has(ImageDataDone)) return;
  SelectRowConverter();
  if (NoBitmap) {
    ChunkFlags |= ImageDataDone;
    return;
  }
  CheckImageSize();
  if (!Inflater.StartInflater()) throw EOrbPNG(pngmsg::kZlib);
  // Whole rows are written as they come, so the bitmap is made without a fill; the rows a failed
  // or stopped read does not reach get it afterwards. Adam7 passes place pixels among others.
  WritesEveryRow = !Interlaced();
  int rowsWritten = 0;
  const ScopeExit finish([this, &rowsWritten] {
    if (WritesEveryRow) DestBitmap->FillRows(rowsWritten, DestBitmap->Height(), UnwrittenFill);
    Inflater.ResetInflater();
    Inflater.EndInflater();
    FreeRowBuffers();
    BeginStage(TStageMeasure::BytesRead, 0, 0);
  });
  PrepareBitmap();
  AllocateRowBuffers();
  Inflater.UnfilterRow = SelectUnfilter(std::max(int(RowBytes(1, Inflater.SourceBitsPerPixel)), 1));
  const int w = DestBitmap->Width();
  const int h = DestBitmap->Height();
  BeginStage(TStageMeasure::Steps, PassRowTotal(Interlace, h), 98);
  int rowNumber = 1;
  for (int pass = 0; pass <= LastPass; ++pass) {
    const PassGeometry& g = Interlaced() ? kAdam7[pass] : kWholeImage;
    RowPixels = PassCount(w, g.firstColumn, g.columnStep);
    if (RowPixels == 0 || PassCount(h, g.firstRow, g.rowStep) == 0) continue;
    BeginPass(g);
    ReadPassRows(g, rowNumber, rowsWritten);
    if (EndOfData || Stopped) break;
  }
  ChunkFlags |= ImageDataDone;
}

}  // namespace tinct
