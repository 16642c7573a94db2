/*
 * Checks the eight-byte signature, then walks the file chunk by chunk and hands each known type to
 * a reader that fills the decoder's fields. Chunks with no field are kept only when KeepsChunk
 * allows. Every reader subtracts what it consumed from ChunkRemaining, and ReadChunks skips the
 * rest and the CRC, so the walk stays on the declared chunk boundaries. ChunkFlags records header,
 * palette, image data and end, and InHeaderSection uses these flags to pass over chunks that come
 * out of place. LoadStream resets the fields for the load and frees the inflater and row buffers
 * however the walk ends.
 */
#include "png/decode/png_read_stream.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "image/scope_exit.h"
#include "png/png_error.h"

namespace tinct {

namespace {

// Compared whole with the file's first eight bytes; any difference ends the load with kNotPng.
constexpr std::array<uint8_t, 8> kSignature{137, 80, 78, 71, 13, 10, 26, 10};

// Whether a chunk that no field of the graphic holds is written back with new pixels: the colour
// space (a swap changes colours, not what they mean), every text, and, by the standard's rule for
// editors, any other ancillary chunk whose type marks it safe to copy (fourth letter lower case).
// The rest may describe the old pixels or palette (bKGD, hIST, sBIT, an animation's frames).
bool KeepsChunk(uint32_t type) {
  // Each of the four bytes must be an ASCII letter; a type with any other byte is never kept.
  for (int shift = 0; shift < 32; shift += 8) {
    const auto c = char(type >> shift);
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  switch (type) {
    case ChunkCode("sRGB"):
    case ChunkCode("iCCP"):
    case ChunkCode("tEXt"):
    case ChunkCode("zTXt"):
    case ChunkCode("iTXt"):
      return true;
    default:
      break;
  }
  // Bit 5 of the top byte is set when the first letter is lower case (ancillary). Bit 5 of the low
  // byte is set when the fourth letter is lower case (safe to copy). Both must be set.
  constexpr uint32_t kAncillary = 0x20000000, kSafeToCopy = 0x20;
  return (type & kAncillary) != 0 && (type & kSafeToCopy) != 0;
}

}  // namespace

TOrbPNGReadStream::TOrbPNGReadStream() = default;
TOrbPNGReadStream::~TOrbPNGReadStream() = default;

void TOrbPNGReadStream::LoadStream() {
  BeginProgress();
  BeginStage(TStageMeasure::BytesRead, 0, 30);
  HasAlpha = false;
  Greyscale = false;
  PaletteAlphaMask = false;
  Interlace = 0;
  ColorKind.reset();
  AlphaTarget = nullptr;
  Gamma = 0.0;
  SignificantBits = 0;
  if (ModificationTime) *ModificationTime = TPNGTime{};
  if (Chromaticities) Chromaticities->fill(0);
  if (GifControl) GifControl->fill(0);
  if (KeptChunks) KeptChunks->clear();
  BackgroundColor = clNone;
  TransparentKey = clNone;
  // Entries that no tRNS reaches stay at 255, fully opaque.
  PaletteAlpha.fill(255);
  PaletteAlphaCount = 0;
  BitDepth = 0;

  std::array<uint8_t, 8> signature{};
  ReadBlock(signature.data(), int(signature.size()));
  if (signature != kSignature) throw EOrbPNG(pngmsg::kNotPng);

  // Runs on return and on a thrown EOrbPNG alike, so zlib's state and the row block never outlive
  // the walk.
  const ScopeExit release([this] {
    Inflater.EndInflater();
    FreeRowBuffers();
  });
  ReadChunks();
  FinishTransparency();
  EndProgress();
}

void TOrbPNGReadStream::ReadChunks() {
  // Ends at the end of the data, on a stop, or after IEND.
  while (!EndOfData && !Stopped && !Has(EndReached)) {
    ChunkRemaining = int32_t(ReadLongBE());
    ChunkType = ReadLongBE();
    switch (ChunkType) {
      case kIHDR:
        ReadHeader();
        break;
      case ChunkCode("PLTE"):
        ReadPalette();
        break;
      case kIDAT:
        ReadImageData();
        break;
      case ChunkCode("IEND"):
        MarkEnd();
        break;
      case ChunkCode("bKGD"):
        ReadBackground();
        break;
      case ChunkCode("cHRM"):
        ReadChromaticities();
        break;
      case ChunkCode("gAMA"):
        ReadGamma();
        break;
      case ChunkCode("gIFg"):
        ReadGifControl();
        break;
      case ChunkCode("pHYs"):
        ReadPhysicalSize();
        break;
      case ChunkCode("sBIT"):
        ReadSignificantBits();
        break;
      case ChunkCode("tEXt"):
        ReadText();
        break;
      case ChunkCode("tIME"):
        ReadTime();
        break;
      case ChunkCode("tRNS"):
        ReadTransparency();
        break;
      default:
        KeepChunk();  // no field holds these: kept by KeepsChunk, else passed over
        break;
    }
    // Whatever the reader left is skipped; for example, an 8-byte gAMA has 4 bytes read and 4
    // skipped.
    if (ChunkRemaining > 0) Skip(ChunkRemaining);
    ReadLongBE();  // the CRC, never checked
  }
}

bool TOrbPNGReadStream::InHeaderSection(bool beforePalette) const {
  return Has(HeaderRead) && !Has(ImageDataDone) && !(beforePalette && Has(PaletteRead));
}

void TOrbPNGReadStream::ReadHeader() {
  if (Has(HeaderRead)) throw EOrbPNG(pngmsg::kTwoHeaders);
  // A header too short leaves HeaderRead unset, so the readers that test InHeaderSection pass over
  // every later chunk.
  if (!Fits(13)) return;
  Width = int32_t(ReadLongBE());
  Height = int32_t(ReadLongBE());
  BitDepth = ReadByte();
  HeaderBitDepth = BitDepth;
  // Only the low three bits are looked at. Grey and RGB with alpha set HasAlpha and are folded
  // into plain grey or RGB.
  const int colorType = ReadByte() & 7;
  switch (colorType) {
    case ctGrey:
    case ctRGB:
    case ctPalette:
      ColorKind = TPNGColorType(colorType);
      break;
    case ctGreyAlpha:
      HasAlpha = true;
      ColorKind = ctGrey;
      break;
    case ctRGBAlpha:
      HasAlpha = true;
      ColorKind = ctRGB;
      break;
    default:
      throw EOrbPNG(pngmsg::kColorType);
  }
  if (ColorKind == ctGrey) Greyscale = true;
  // Compression and filter methods 0 and 1 pass; anything higher ends the load.
  if (ReadByte() > 1) throw EOrbPNG(pngmsg::kCompression);
  if (ReadByte() > 1) throw EOrbPNG(pngmsg::kFilter);
  const int interlace = ReadByte();
  if (interlace > 1) throw EOrbPNG(pngmsg::kInterlace);
  Interlace = interlace;
  ChunkFlags |= HeaderRead;
  StepProgress(0);
  ChunkRemaining -= 13;
}

void TOrbPNGReadStream::ReadPalette() {
  // Taken only for RGB or palette images, and only once: after PaletteRead, InHeaderSection(true)
  // is false.
  if (!InHeaderSection(true) || (ColorKind != ctRGB && ColorKind != ctPalette)) return;
  // Whole entries only; for example, a 10-byte chunk gives 3 entries and leaves 1 byte for the
  // walk to skip.
  const int n = std::min(ChunkRemaining / 3, kPaletteEntries);
  if (n > 0) {
    std::array<uint8_t, 3 * kPaletteEntries> rgb;
    ReadBlock(rgb.data(), 3 * n);
    uint8_t* entries = GetPaletteBuffer();
    for (int i = 0; i < n; ++i) {
      // Each entry is stored in 4 bytes, in blue, green, red order; the fourth byte is not
      // written.
      entries[4 * i] = rgb[3 * i + 2];
      entries[4 * i + 1] = rgb[3 * i + 1];
      entries[4 * i + 2] = rgb[3 * i];
    }
    ChunkRemaining -= 3 * n;
  }
  // A negative chunk length makes n negative, and the count becomes 0.
  PaletteCount = std::max(n, 0);
  ChunkFlags |= PaletteRead;
  StepProgress(0);
}

// One 16-bit grey or RGB sample as a byte: the high byte of 16-bit samples, else the low byte.
uint8_t TOrbPNGReadStream::SampleByte() {
  const uint16_t v = ReadWordBE();
  // For example, a 16-bit 0x1234 gives 0x12, and an 8-bit 0x00FF gives 0xFF.
  return HeaderBitDepth > 8 ? uint8_t(v >> 8) : uint8_t(v);
}

uint32_t TOrbPNGReadStream::ReadRgbSample() {
  const uint32_t red = SampleByte();
  const uint32_t green = SampleByte();
  const uint32_t blue = SampleByte();
  // Red goes in the low byte, blue in bits 16 to 23.
  return red | (green << 8) | (blue << 16);
}

bool TOrbPNGReadStream::ReadSampleColour(uint32_t& colour) {
  const int bytes = ColorKind == ctGrey ? 2 : 6;
  if (!Fits(bytes)) return false;
  // A grey sample is copied into all three channels: 0x80 becomes 0x808080.
  colour = ColorKind == ctGrey ? SampleByte() * 0x010101u : ReadRgbSample();
  ChunkRemaining -= bytes;
  return true;
}

void TOrbPNGReadStream::ReadBackground() {
  // Before the header the colour kind is unknown, and bKGD is passed over; after it, bKGD is read
  // wherever it comes.
  if (!ColorKind) return;
  switch (*ColorKind) {
    case ctGrey:
    case ctRGB:
      if (!ReadSampleColour(BackgroundColor)) return;
      break;
    case ctPalette:
      if (!Fits(1)) return;
      BackgroundColor = PaletteIndexColor(ReadByte());
      ChunkRemaining -= 1;
      break;
    default:
      return;
  }
  StepProgress(0);
}

void TOrbPNGReadStream::ReadChromaticities() {
  // Only a chunk of exactly 32 bytes, eight big-endian values, is read.
  if (!InHeaderSection(true) || ChunkRemaining != 32 || !Chromaticities) return;
  for (int32_t& value : *Chromaticities) value = int32_t(ReadLongBE());
  ChunkRemaining -= 32;
  StepProgress(0);
}

void TOrbPNGReadStream::ReadGamma() {
  if (!InHeaderSection(true) || !Fits(4)) return;
  // Stored times 100000; for example, 45455 gives 0.45455.
  Gamma = ReadLongBE() / 100000.0;
  ChunkRemaining -= 4;
  StepProgress(0);
}

void TOrbPNGReadStream::ReadGifControl() {
  // A misplaced or missized gIFg still goes through KeepChunk, which keeps it only if KeepsChunk
  // allows.
  if (!InHeaderSection(true) || ChunkRemaining != 4 || !GifControl) {
    KeepChunk();
    return;
  }
  ReadBlock(GifControl->data(), 4);
  ChunkRemaining -= 4;
  // Also kept as raw bytes, so the graphic can write it back.
  Keep({GifControl->begin(), GifControl->end()});
  StepProgress(0);
}

void TOrbPNGReadStream::ReadPhysicalSize() {
  // Passing false lets pHYs come after PLTE as well.
  if (!InHeaderSection(false) || !Fits(9)) return;
  ResolutionX = int32_t(ReadLongBE());
  ResolutionY = int32_t(ReadLongBE());
  ResolutionUnit = ReadByte();
  ChunkRemaining -= 9;
  StepProgress(0);
}

void TOrbPNGReadStream::ReadSignificantBits() {
  if (!InHeaderSection(true) || (ColorKind != ctRGB && ColorKind != ctPalette)) return;
  // Three significant-bit bytes, or four with alpha, packed with the first byte lowest.
  const int count = HasAlpha ? 4 : 3;
  if (!Fits(count)) return;
  uint32_t bits = 0;
  for (int i = 0; i < count; ++i) bits |= uint32_t(ReadByte()) << (8 * i);
  SignificantBits = bits;
  ChunkRemaining -= count;
  StepProgress(0);
}

bool TOrbPNGReadStream::ReadChunkData(std::vector<uint8_t>& bytes) {
  const int n = ChunkRemaining;
  if (n < 0) return false;
  // DataSize - Position is what the file still holds.
  if (n > DataSize - Position) {
    // The file cannot hold what the chunk declares; the read would end the walk anyway, so
    // nothing of that size is allocated.
    EndOfData = true;
    ChunkRemaining = 0;
    return false;
  }
  bytes.assign(size_t(n), 0);
  if (n > 0) ReadBlock(bytes.data(), n);
  ChunkRemaining = 0;
  return true;
}

void TOrbPNGReadStream::Keep(std::vector<uint8_t> data) {
  if (!KeptChunks) return;
  // Records whether the chunk came before PLTE, between PLTE and the image data, or after the
  // image data.
  const TPNGChunkPlace place = Has(ImageDataDone) ? TPNGChunkPlace::AfterImageData
                               : Has(PaletteRead) ? TPNGChunkPlace::BeforeImageData
                                                  : TPNGChunkPlace::BeforePalette;
  KeptChunks->push_back({ChunkType, place, std::move(data)});
}

void TOrbPNGReadStream::KeepChunk() {
  if (!KeptChunks || !KeepsChunk(ChunkType)) return;
  std::vector<uint8_t> bytes;
  // A chunk the file cuts short is not written back as a whole one.
  if (ReadChunkData(bytes) && !EndOfData) Keep(std::move(bytes));
}

void TOrbPNGReadStream::ReadText() {
  // An empty or negative-length tEXt is passed over without a progress step.
  if (ChunkRemaining <= 0) return;
  std::vector<uint8_t> bytes;
  if (!ReadChunkData(bytes)) return;
  const auto zero = std::find(bytes.begin(), bytes.end(), uint8_t(0));
  const std::string_view keyword(reinterpret_cast<const char*>(bytes.data()),
                                 size_t(zero - bytes.begin()));
  // A Comment with text is appended, with CRLF separators: two chunks "a" and "b" give
  // "a\r\n\r\nb\r\n". Every other keyword goes to Keep.
  if (keyword == "Comment" && zero != bytes.end() && zero + 1 != bytes.end()) {
    if (!Comment.empty()) Comment += "\r\n";
    Comment.append(zero + 1, bytes.end());
    Comment += "\r\n";
  } else if (!EndOfData) {
    Keep(std::move(bytes));
  }
  StepProgress(0);
}

void TOrbPNGReadStream::ReadTime() {
  // Only a 7-byte chunk is read: a big-endian year, then month, day, hour, minute and second, one
  // byte each.
  if (ChunkRemaining != 7 || !ModificationTime) return;
  TPNGTime& time = *ModificationTime;
  time.year = ReadWordBE();
  time.month = ReadByte();
  time.day = ReadByte();
  time.hour = ReadByte();
  time.minute = ReadByte();
  time.second = ReadByte();
  ChunkRemaining -= 7;
  StepProgress(0);
}

void TOrbPNGReadStream::ReadTransparency() {
  // Images with an alpha channel never take a tRNS.
  if (!InHeaderSection(false) || HasAlpha) return;
  switch (*ColorKind) {
    case ctGrey:
    case ctRGB:
      if (!ReadSampleColour(TransparentKey)) return;
      break;
    case ctPalette: {
      // Capped at the palette size, so values beyond the last entry are left for the walk to skip.
      const int n = std::min(ChunkRemaining, PaletteCount);
      // A count of 0 (no PLTE yet, or an empty chunk) stops the walk here.
      ReadBlock(PaletteAlpha.data(), n);
      // Set before the count is checked, so even an empty palette tRNS marks the key.
      TransparentKey = kPaletteMarker;
      if (n <= 0) return;  // nothing read, and a report would clear the stop
      PaletteAlphaCount = n;
      ChunkRemaining -= n;
      break;
    }
    default:
      return;
  }
  StepProgress(0);
}

}  // namespace tinct
