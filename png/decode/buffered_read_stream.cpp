/*
 * Gives format readers a bounded byte window over a TStream. OpenSource fixes the window from the
 * stream's current position, points Current into the stream's memory or fills a 64 KiB Buffer, and
 * may skip a 128-byte MacBinary header. Reads consume through Current, Available and Position, and
 * CloseSource puts the source just after the last byte consumed. Short data or a request for
 * nothing sets EndOfData or Stopped; after that, reads do nothing and numeric reads give 0.
 * Progress splits 0 to 99 among stages, then reports 100. The graphic subclass's LoadBitmap opens
 * the source, resets the description fields, runs LoadStream and restores state on exit.
 */
#include "png/decode/buffered_read_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "image/bitmap.h"
#include "image/scope_exit.h"
#include "image/stream.h"
#include "png/png_palette.h"

namespace tinct {

namespace {

// Only these two stream types give a pointer; any other stream takes the buffered path.
const uint8_t* MemoryOf(TStream& stream) {
  if (auto* memory = dynamic_cast<TMemoryStream*>(&stream)) return memory->Memory();
  if (auto* borrowed = dynamic_cast<TBorrowedMemoryStream*>(&stream)) return borrowed->Memory();
  return nullptr;
}

// Percent arithmetic in 64 bits: the same quotients as 32-bit products wherever those do not
// overflow, and no wrap-around for files near 2 GiB.
int ScaledShare(int64_t count, int share, int total) {
  // With a count of 1,500,000,000, a share of 99 and a total of 2,000,000,000, a 32-bit product
  // would overflow; this gives 74.
  return int(count * share / total);
}

}  // namespace

// The base reader never asks to stop.
bool TOrbCustomReadStream::Progress(int) {
  return false;
}

void TOrbCustomReadStream::OpenSource(TStream& stream, int size) {
  Source = &stream;
  SourceStart = stream.Position();
  // A positive size is taken as given. Otherwise the rest of the stream is clamped into int range:
  // 3 GiB left gives INT_MAX, and a negative remainder gives 0.
  if (size > 0) {
    DataSize = size;
  } else {
    const int64_t left = stream.Size() - SourceStart;
    DataSize = int(std::clamp<int64_t>(left, 0, std::numeric_limits<int>::max()));
  }
  Position = 0;
  Stopped = false;
  EndOfData = false;
  Available = 0;
  MacBinarySkipped = false;
  if (DataSize <= 0) {
    EndOfData = true;
    return;
  }
  if (const uint8_t* memory = MemoryOf(stream)) {
    // Current points into the stream's own memory, so that memory must outlive the reads.
    Current = memory + SourceStart;
    Available = DataSize;
  } else {
    if (!Buffer) Buffer = std::make_unique_for_overwrite<uint8_t[]>(kBufferSize);
    Current = Buffer.get();
    // Reads the lesser of 64 KiB and DataSize.
    Refill(0);
  }
  // A DataSize above 128 means at least 129 bytes are available, so Current[74] is in range. The
  // skipped bytes count as consumed, so CloseSource repositions past them.
  if (SkipMacBinary && DataSize > kMacBinarySize && Current[0] == 0 && Current[74] == 0) {
    MacBinarySkipped = true;
    Current += kMacBinarySize;
    Position = kMacBinarySize;
    Available -= kMacBinarySize;
  }
}

void TOrbCustomReadStream::CloseSource() {
  Buffer.reset();
  // A buffered source has read ahead, so it is put back explicitly at the consumed position.
  if (Source) Source->SetPosition(SourceStart + Position);
  Source = nullptr;
  Current = nullptr;
  Available = 0;
}

// Kept bytes are already out of the source but not consumed, so they are subtracted. With keep 10,
// DataSize 100,000 and Position 60,000, 39,990 bytes are read and Available becomes 40,000.
void TOrbCustomReadStream::Refill(int keep) {
  const int room = kBufferSize - keep;
  const int left = DataSize - Position - keep;
  int n;
  if (left > room) {
    n = room;
    Available = kBufferSize;
  } else {
    n = left;
    Available = keep + left;
  }
  Source->ReadBuffer(Buffer.get() + keep, size_t(n));
  Current = Buffer.get();
}

void TOrbCustomReadStream::EnsureAvailable(int n) {
  if (Available >= n) return;
  // Only a buffered source gets here: a memory source has all its data available.
  if (Available > 0) std::memmove(Buffer.get(), Current, size_t(Available));
  Refill(Available);
}

const uint8_t* TOrbCustomReadStream::Take(int n) {
  if (Halted()) return nullptr;
  // Written this way to avoid overflowing Position + n. When fewer than n bytes remain, nothing is
  // consumed: with DataSize 10 and Position 9, Take(2) ends the data.
  if (Position > DataSize - n) {
    EndOfData = true;
    return nullptr;
  }
  EnsureAvailable(n);
  const uint8_t* bytes = Current;
  Current += n;
  Position += n;
  Available -= n;
  return bytes;
}

uint8_t TOrbCustomReadStream::ReadByte() {
  const uint8_t* p = Take(1);
  return p ? p[0] : 0;
}

uint16_t TOrbCustomReadStream::ReadWordBE() {
  const uint8_t* p = Take(2);
  // Bytes 01 02 give 0x0102.
  return p ? uint16_t((p[0] << 8) | p[1]) : 0;
}

uint32_t TOrbCustomReadStream::ReadLongBE() {
  const uint8_t* p = Take(4);
  return p ? (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3] : 0;
}

void TOrbCustomReadStream::ReadBlock(void* area, int count) {
  if (Halted()) return;
  // A count of 0 or less sets Stopped, not EndOfData.
  if (count <= 0) {
    Stopped = true;
    return;
  }
  if (Position > DataSize - count) {
    EndOfData = true;
    return;
  }
  auto* out = static_cast<uint8_t*>(area);
  if (count <= Available) {
    std::memcpy(out, Current, size_t(count));
    Current += count;
    Position += count;
    Available -= count;
    return;
  }
  std::memcpy(out, Current, size_t(Available));
  out += Available;
  count -= Available;
  Position += Available;
  Available = 0;
  // All but the last kBufferSize bytes go from the source straight into `area`; the rest go
  // through the buffer. With Available 100 and a count of 200,000, 134,364 bytes are read
  // directly, then 65,536 go through Refill.
  if (count >= kBufferSize) {
    const int direct = count - kBufferSize;
    Source->ReadBuffer(out, size_t(direct));
    out += direct;
    count -= direct;
    Position += direct;
  }
  Refill(0);
  std::memcpy(out, Current, size_t(count));
  Current += count;
  Position += count;
  Available -= count;
}

const uint8_t* TOrbCustomReadStream::ReadBlockInPlace(uint8_t* area, int count) {
  // Only a memory source has no buffer, and all its bytes available from Current on.
  if (Buffer || Halted() || count <= 0 || count > Available) {
    ReadBlock(area, count);
    return area;
  }
  const uint8_t* at = Current;
  Current += count;
  Position += count;
  Available -= count;
  return at;
}

void TOrbCustomReadStream::Skip(int count) {
  if (Halted()) return;
  if (count < 0 || Position > DataSize - count) {
    // A negative count cannot be skipped; it would run the position backwards.
    EndOfData = true;
    return;
  }
  // Skipping nothing sets Stopped, as ReadBlock does.
  if (count == 0) {
    Stopped = true;
    return;
  }
  if (count <= Available) {
    Current += count;
    Position += count;
    Available -= count;
    return;
  }
  // Only a buffered source gets here. The source already stands past the buffered bytes, so with
  // Available 100 and a count of 1000 it seeks 900; the next read refills.
  Position += count;
  Source->Seek(int64_t(count) - Available, TSeekOrigin::Current);
  Available = 0;
}

void TOrbCustomReadStream::BeginProgress() {
  // Stages share 99 percent, and 100 is reported only by EndProgress. The answer to Progress(0)
  // can already stop the read.
  ProgressBase = 0;
  ProgressLast = 0;
  StageShare = 0;
  ProgressLeft = 99;
  Stopped = Progress(0);
}

void TOrbCustomReadStream::BeginStage(TStageMeasure measure, int total, int percent) {
  // The previous stage's share moves into the base, so each stage divides what is left.
  // BeginStage(…, 50) gives share 49; a following stage with percent 0 gets base 49 and share 50.
  ProgressBase += StageShare;
  ProgressLast = ProgressBase;
  ProgressLeft -= StageShare;
  if (measure == TStageMeasure::BytesRead) {
    // A byte stage measures from where it begins, scaled against the whole data size.
    StageTotal = DataSize;
    StageStart = Position;
  } else {
    StageTotal = total;
  }
  // A zero total becomes 1 so StepProgress never divides by zero.
  if (StageTotal == 0) StageTotal = 1;
  StageMeasure = measure;
  // A percent outside 1 to 99 gives this stage everything left.
  StageShare = percent > 0 && percent < 100 ? ProgressLeft * percent / 100 : ProgressLeft;
}

void TOrbCustomReadStream::StepProgress(int count) {
  int p;
  if (StageMeasure == TStageMeasure::BytesRead) {
    p = ScaledShare(int64_t(Position) - StageStart, StageShare, StageTotal);
  } else {
    p = count < StageTotal ? ScaledShare(count, StageShare, StageTotal) : StageShare;
  }
  p += ProgressBase;
  // Only rises are reported: with base 49, share 50 and a total of 200, a count of 100 reports 74
  // once, and repeats are skipped.
  if (p <= ProgressLast) return;
  ProgressLast = p;
  if (StageMeasure == TStageMeasure::Steps) StageCount = count;
  Stopped = Progress(p);
}

void TOrbCustomReadStream::EndProgress() {
  Stopped = Progress(100);
}

TOrbCustomGraphicReadStream::TOrbCustomGraphicReadStream() {
  SkipMacBinary = true;
}

bool TOrbCustomGraphicReadStream::Progress(int percent) {
  // Without a bitmap or a callback nothing is reported. The answer is always false, so progress
  // never stops a graphic read.
  if (NoBitmap || !DestBitmap || !DestBitmap->OnProgress) return false;
  TProgressStage stage = TProgressStage::Ending;
  // 0 means Starting, 1 to 99 Running, and anything else Ending, reported as 100.
  if (percent == 0) {
    stage = TProgressStage::Starting;
  } else if (percent >= 1 && percent <= 99) {
    stage = TProgressStage::Running;
  } else {
    percent = 100;
  }
  DestBitmap->OnProgress(DestBitmap, stage, uint8_t(percent), false, TRect{}, std::string());
  return false;
}

void TOrbCustomGraphicReadStream::PrepareBitmap() {
  if (NoBitmap) return;
  DestBitmap->Assign(nullptr);
  DestBitmap->SetTransparent(false);
  // A count of 0 (image data before any header) makes a 24-bit bitmap.
  DestBitmap->SetPixelFormat(PixelFormatForBits(DestBitCount, pf24bit));
  // SetSizeUnfilled's result is kept for the rows the reader never writes.
  if (WritesEveryRow) {
    UnwrittenFill = DestBitmap->SetSizeUnfilled(Width, Height);
  } else {
    DestBitmap->SetWidth(Width);
    DestBitmap->SetHeight(Height);
  }
  // Built from PaletteCount entries of the buffer, which a reader fills in blue, green, red,
  // unused order.
  if (PaletteBuffer) DestBitmap->SetPalette(MakePalette(PaletteBuffer.get(), PaletteCount));
}

uint8_t* TOrbCustomGraphicReadStream::GetPaletteBuffer() {
  // 1024 bytes, left uninitialised.
  if (!PaletteBuffer)
    PaletteBuffer = std::make_unique_for_overwrite<uint8_t[]>(4 * kPaletteEntries);
  return PaletteBuffer.get();
}

void TOrbCustomGraphicReadStream::LoadBitmap(TBitmap* bitmap, TStream& stream, int size) {
  DestBitmap = bitmap;
  NoBitmap = bitmap == nullptr;
  TNotifyEvent onChange;
  // OnChange is detached for the load. The ScopeExit puts it back, closes the source and frees the
  // palette buffer, even when LoadStream throws.
  if (bitmap) onChange = std::exchange(bitmap->OnChange, nullptr);
  const ScopeExit cleanUp([&] {
    CloseSource();
    FreePaletteBuffer();
    if (bitmap) bitmap->OnChange = std::move(onChange);
  });
  OpenSource(stream, size);
  // Only these description fields are reset here. Width, Height and the bit counts keep the values
  // left by any earlier load until LoadStream sets them.
  Comment.clear();
  PaletteCount = 0;
  ResolutionUnit = 0;
  ResolutionX = 0;
  ResolutionY = 0;
  LoadStream();
}

}  // namespace tinct
