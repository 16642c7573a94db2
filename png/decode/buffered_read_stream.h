#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tinct {

class TBitmap;
class TStream;

// What a progress stage counts: the bytes read through the source (its total the data's size), or
// the steps the reader hands StepProgress (its total given to BeginStage).
enum class TStageMeasure { BytesRead, Steps };

// Buffered big-endian reading for format readers. Running out of data or being asked for nothing
// are states (EndOfData, Stopped) that the reader tests after its reads, never exceptions.
class TOrbCustomReadStream {
 public:
  static constexpr int kBufferSize = 65536;
  static constexpr int kMacBinarySize = 128;

  TOrbCustomReadStream() = default;
  virtual ~TOrbCustomReadStream() = default;
  TOrbCustomReadStream(const TOrbCustomReadStream&) = delete;
  TOrbCustomReadStream& operator=(const TOrbCustomReadStream&) = delete;

  // True asks the reader to stop.
  virtual bool Progress(int percent);

  // A size of 0 or less means up to the stream's end.
  void OpenSource(TStream& stream, int size);
  // Leaves the source just after the last byte consumed.
  void CloseSource();
  // Moves the buffer on: its first `keep` bytes are kept, the rest read from the source.
  void Refill(int keep);

  uint8_t ReadByte();
  uint16_t ReadWordBE();
  uint32_t ReadLongBE();
  void ReadBlock(void* area, int count);
  // ReadBlock, except that bytes held in memory (a memory source) are not copied: answers where
  // the count bytes lie, in the source's memory or in `area`.
  const uint8_t* ReadBlockInPlace(uint8_t* area, int count);
  void Skip(int count);

  void BeginProgress();
  void BeginStage(TStageMeasure measure, int total, int percent);
  void StepProgress(int count);
  void EndProgress();

  int ProgressBase = 0;
  int ProgressLast = 0;
  int StageShare = 0;
  int ProgressLeft = 0;
  int StageTotal = 0;
  TStageMeasure StageMeasure = TStageMeasure::BytesRead;
  int StageStart = 0;
  int StageCount = 0;
  int DataSize = 0;
  int Position = 0;
  const uint8_t* Current = nullptr;
  std::unique_ptr<uint8_t[]> Buffer;
  int Available = 0;
  int64_t SourceStart = 0;
  bool Stopped = false;
  bool EndOfData = false;
  bool SkipMacBinary = false;
  bool MacBinarySkipped = false;
  TStream* Source = nullptr;

 private:
  bool Halted() const { return Stopped || EndOfData; }
  // The next `n` bytes, consumed; null when halted or when the data holds fewer (which ends it).
  const uint8_t* Take(int n);
  // Makes sure `n` bytes lie at Current; the caller has checked that the data holds them.
  void EnsureAvailable(int n);
};

// Adds the description of the image that a format reader fills in, the destination Bitmap and
// the load sequence around the format's own LoadStream.
class TOrbCustomGraphicReadStream : public TOrbCustomReadStream {
 public:
  static constexpr int kPaletteEntries = 256;

  TOrbCustomGraphicReadStream();

  bool Progress(int percent) override;
  virtual void LoadStream() = 0;
  virtual void PrepareBitmap();

  void LoadBitmap(TBitmap* bitmap, TStream& stream, int size);
  // 256 entries of blue, green, red, unused; made on first use, not cleared.
  uint8_t* GetPaletteBuffer();
  void FreePaletteBuffer() { PaletteBuffer.reset(); }

  std::string Comment;
  int Width = 0;
  int Height = 0;
  int DestBitCount = 0;
  int BitDepth = 0;
  int PaletteCount = 0;
  uint8_t ResolutionUnit = 0;
  int ResolutionX = 0;
  int ResolutionY = 0;
  TBitmap* DestBitmap = nullptr;
  std::unique_ptr<uint8_t[]> PaletteBuffer;
  bool NoBitmap = false;
  // Set by a format reader that writes every row of the bitmap itself: PrepareBitmap leaves the
  // pixels unset, and the reader gives the rows it does not reach UnwrittenFill (FillRows).
  bool WritesEveryRow = false;
  uint32_t UnwrittenFill = 0;
};

}  // namespace tinct
