#include "image/bmp_io.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "image/bmp_rle.h"
#include "image/exceptions.h"
#include "image/size_limits.h"
#include "image/stream.h"

namespace tinct {

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kMaxTableEntries = 256;

uint16_t Le16(const uint8_t* p) {
  return uint16_t(p[0] | (p[1] << 8));
}
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// The message is the one the window shows; the reason says what in the file is wrong.
[[noreturn]] void Invalid(const std::string& reason) {
  throw EInvalidGraphic(msg::kInvalidBitmap, reason);
}

std::string Num(int64_t v) {
  return std::to_string(v);
}

// Reads one part of the file; one that runs past the file's end fails as the stream does,
// naming the part.
void ReadPart(TStream& stream, void* buffer, size_t count, const std::string& part) {
  if (int64_t(count) > stream.Size() - stream.Position())
    throw EReadError(msg::kStreamRead, part + ", past the file's end");
  stream.ReadBuffer(buffer, count);
}

// The fields of either bitmap header, widened to the info header's.
struct BmpHeader {
  uint32_t size = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t planes = 0;
  uint16_t bits = 0;
  uint32_t compression = kBiRgb;
  uint32_t imageSize = 0;
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
  uint32_t colorsUsed = 0;
  uint32_t colorsImportant = 0;
  std::array<uint32_t, 3> masks{};
  bool core() const { return size == kCoreHeaderSize; }
};

BmpHeader ReadHeader(TStream& stream, int64_t left) {
  BmpHeader h;
  // A file that ends inside its bitmap header is not a bitmap, whichever header it has.
  if (left < 4) Invalid("the file ends inside its bitmap header");
  uint8_t sizeBytes[4];
  stream.ReadBuffer(sizeBytes, 4);
  h.size = Le32(sizeBytes);
  // Headers too short to hold the info fields, or longer than the file, are refused before
  // anything is read from them.
  if (h.size > uint64_t(left)) Invalid("a header size of " + Num(h.size) + ", past the file's end");
  if (h.size != kCoreHeaderSize && h.size < kInfoHeaderSize)
    Invalid("a header size of " + Num(h.size));
  std::vector<uint8_t> bytes(h.size);  // offsets below count from the header's first byte
  stream.ReadBuffer(bytes.data() + 4, h.size - 4);
  const uint8_t* p = bytes.data();
  if (h.core()) {
    h.width = Le16(p + 4);
    h.height = Le16(p + 6);
    h.planes = Le16(p + 8);
    h.bits = Le16(p + 10);
    return h;
  }
  h.width = int32_t(Le32(p + 4));
  h.height = int32_t(Le32(p + 8));
  h.planes = Le16(p + 12);
  h.bits = Le16(p + 14);
  h.compression = Le32(p + 16);
  h.imageSize = Le32(p + 20);
  h.xPelsPerMeter = int32_t(Le32(p + 24));
  h.yPelsPerMeter = int32_t(Le32(p + 28));
  h.colorsUsed = Le32(p + 32);
  h.colorsImportant = Le32(p + 36);
  if (h.size >= 52 && h.compression == kBiBitfields)
    h.masks = {Le32(p + 40), Le32(p + 44), Le32(p + 48)};
  return h;
}

TPixelFormat FormatOf(const BmpHeader& h) {
  // Masked pixels have a format of their own only as 5-6-5; unmasked 16-bit pixels are 5-5-5.
  if (h.compression == kBiBitfields && h.bits == 16)
    return h.masks[1] == kMasks565[1] ? pf16bit : pfCustom;
  if (h.compression == kBiBitfields && h.bits == 32) return pfCustom;
  return PixelFormatForBits(h.bits == 16 ? 15 : h.bits);
}

// A table of more than 256 entries (some writers store one) is read past them: no pixel value
// reaches the rest.
std::vector<TRGBQuad> ReadColorTable(TStream& stream, uint32_t count, bool core) {
  const size_t entryBytes = core ? 3 : 4;
  const uint32_t kept = std::min<uint32_t>(count, kMaxTableEntries);
  std::vector<uint8_t> raw(kept * entryBytes);
  ReadPart(stream, raw.data(), raw.size(), "a colour table of " + Num(count) + " entries");
  if (count > kept)
    stream.SetPosition(stream.Position() + int64_t(count - kept) * int64_t(entryBytes));
  std::vector<TRGBQuad> table(kept);
  for (uint32_t i = 0; i < kept; ++i) {
    const uint8_t* e = raw.data() + i * entryBytes;
    table[i] = TRGBQuad{e[0], e[1], e[2], 0};
  }
  return table;
}

// Entries in a core header's colour table: as many 3-byte entries as fit between the headers
// and bfOffBits when that is a whole number short of the full table (OS/2 writers store only
// the colours they use), else the full table.
uint32_t CoreTableEntries(uint32_t full, uint32_t offBits) {
  constexpr uint32_t tableAt = kFileHeaderSize + kCoreHeaderSize;
  if (offBits < tableAt || (offBits - tableAt) % 3 != 0) return full;
  return std::min(full, (offBits - tableAt) / 3);
}

// The pixels start at bfOffBits when it points past what has been read and inside the file: the
// bytes between are a gap. An offset of 0, one into the headers or table, or one past the end is
// wrong, and such files read with their pixels right after the table.
void MoveToPixels(TStream& stream, int64_t start, int64_t total, uint32_t offBits) {
  const int64_t at = start + offBits;
  if (at > stream.Position() && at < total) stream.SetPosition(at);
}

void CheckSize(const BmpHeader& h, int bits) {
  if (h.width < 0) Invalid("a width of " + Num(h.width));
  if (h.height == INT32_MIN) Invalid("a height of " + Num(h.height));
  const int64_t height = h.height < 0 ? -int64_t(h.height) : h.height;
  if (!CheckedStoreSize(h.width, height, bits))
    Invalid(Num(h.width) + " x " + Num(height) + " pixels, more than an image may hold");
}

std::unique_ptr<TBitmapImage> NewImage(const BmpHeader& h) {
  auto image = std::make_unique<TBitmapImage>();
  image->width = h.width;
  image->height = h.height < 0 ? -h.height : h.height;
  image->coreHeader = h.core();
  image->xPelsPerMeter = h.xPelsPerMeter;
  image->yPelsPerMeter = h.yPelsPerMeter;
  image->colorsUsed = h.colorsUsed;
  image->colorsImportant = h.colorsImportant;
  return image;
}

// Compression 1 or 2: the file is kept as read and decoded into the device format, or into the
// indices it holds.
std::unique_ptr<TBitmapImage> ReadRle(TStream& stream, int64_t start, const BmpHeader& h,
                                      uint32_t colorCount, uint32_t offBits, TRleRead rle) {
  const int bits = h.compression == kBiRle8 ? 8 : 4;
  if (h.bits != bits)
    Invalid("compression " + Num(h.compression) + " at " + Num(h.bits) + " bits a pixel");
  if (h.height < 0) Invalid("run-length-encoded rows stored top row first");
  CheckSize(h, 32);
  const std::vector<TRGBQuad> table = ReadColorTable(stream, colorCount, false);
  MoveToPixels(stream, start, stream.Size(), offBits);
  const int64_t pixelsAt = stream.Position() - start;

  stream.SetPosition(start);
  std::vector<uint8_t> file(size_t(stream.Size() - start));
  stream.ReadBuffer(file.data(), file.size());

  auto image = NewImage(h);
  if (rle == TRleRead::Indices) {
    image->format = bits == 8 ? pf8bit : pf4bit;
    image->device = false;
    image->bitsPerPixel = bits;
    image->colorTable = table;
    image->colorTable.resize(std::min<size_t>(table.size(), size_t(1) << bits));
  } else {
    image->format = pfDevice;
    image->device = true;
    image->bitsPerPixel = 32;
    image->palette = PaletteFromColorTable(table);
  }
  AllocatePixels(*image);
  const size_t available = file.size() - size_t(pixelsAt);
  const size_t count = h.imageSize == 0 ? available : std::min<size_t>(h.imageSize, available);
  if (image->HasPixels()) {
    image->missingRows =
        DecodeRle(std::span(file).subspan(size_t(pixelsAt), count), bits, table, *image);
  }
  // An indexed image is written as plain rows; the device one gives the file back unchanged.
  if (rle == TRleRead::DeviceColour) image->keptFile = std::move(file);
  return image;
}

}  // namespace

std::unique_ptr<TBitmapImage> ReadBmp(TStream& stream, TRleRead rle) {
  const int64_t start = stream.Position();
  const int64_t total = stream.Size();
  if (total <= start) return MakeImage(pfDevice, 0, 0);

  uint8_t fileHeader[kFileHeaderSize];
  ReadPart(stream, fileHeader, sizeof fileHeader, "the file header");
  if (fileHeader[0] != 'B' || fileHeader[1] != 'M') Invalid("no \"BM\" at its start");
  const uint32_t offBits = Le32(fileHeader + 10);

  const BmpHeader h = ReadHeader(stream, total - stream.Position());
  if (h.planes != 1) Invalid("planes " + Num(h.planes));

  // Colour-table entries: the declared count, or the full table of an indexed format.
  uint32_t colorCount = h.core() ? 0 : h.colorsUsed;
  if (colorCount == 0 && h.bits <= 8) colorCount = 1u << h.bits;
  // The table must lie inside the file: a count of millions is a damaged field, not a table.
  const int64_t tableBytes = int64_t(colorCount) * (h.core() ? 3 : 4);
  if (colorCount > kMaxTableEntries && tableBytes > total - stream.Position())
    Invalid("a colour table of " + Num(colorCount) + " entries, past the file's end");
  const uint32_t fullTable = std::min(colorCount, kMaxTableEntries);
  if (h.core()) colorCount = CoreTableEntries(fullTable, offBits);

  if (h.compression == kBiRle8 || h.compression == kBiRle4)
    return ReadRle(stream, start, h, colorCount, offBits, rle);
  if (h.compression != kBiRgb && h.compression != kBiBitfields)
    Invalid("compression " + Num(h.compression));

  const bool knownDepth = h.bits == 1 || h.bits == 2 || h.bits == 4 || h.bits == 8 ||
                          h.bits == 16 || h.bits == 24 || h.bits == 32;
  if (!knownDepth) Invalid("bit count " + Num(h.bits));
  if (h.compression == kBiBitfields && h.bits != 16 && h.bits != 32)
    Invalid("bit-field masks at a bit count of " + Num(h.bits));
  CheckSize(h, h.bits);

  BmpHeader header = h;
  if (h.size == kInfoHeaderSize && h.compression == kBiBitfields) {
    uint8_t masks[12];
    ReadPart(stream, masks, sizeof masks, "the colour masks");
    header.masks = {Le32(masks), Le32(masks + 4), Le32(masks + 8)};
  }
  std::vector<TRGBQuad> table = ReadColorTable(stream, colorCount, h.core());
  table.resize(fullTable);  // the entries a short core table leaves out are black
  MoveToPixels(stream, start, total, offBits);

  auto image = NewImage(header);
  image->format = FormatOf(header);
  image->device = false;
  image->bitsPerPixel = header.bits;
  image->compression = header.compression;
  image->masks = header.compression == kBiBitfields ? header.masks : std::array<uint32_t, 3>{};
  image->topDown = header.height < 0;
  if (header.bits <= 8) {
    // An indexed image keeps at most the entries its pixel values can reach.
    table.resize(std::min<size_t>(table.size(), size_t(1) << header.bits));
    image->colorTable = std::move(table);
  } else if (!table.empty()) {
    image->palette = PaletteFromColorTable(table);
  }
  AllocatePixels(*image);

  // A pixel area shorter than declared leaves the rest zero, and an image-size field larger than
  // the pixel store is capped to it.
  const uint64_t storeBytes = image->pixels.size();
  const uint64_t declared = header.imageSize == 0 ? storeBytes : header.imageSize;
  const uint64_t left = uint64_t(std::max<int64_t>(0, total - stream.Position()));
  const size_t count = size_t(std::min({declared, storeBytes, left}));
  if (count) stream.ReadBuffer(image->pixels.data(), count);
  // The file ended before the rows did: the rows not read whole are missing.
  if (count == left && count < std::min(declared, storeBytes))
    image->missingRows = image->height - int(count / image->stride);
  return image;
}

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// The colour table as it is written: the image's (at most 256 entries, cut to colorsUsed), else
// its palette's; a core header's table holds every entry of its depth.
std::vector<TRGBQuad> TableToWrite(const TBitmapImage& image) {
  const int bits = image.bitsPerPixel;
  const bool core = image.coreHeader;
  std::vector<TRGBQuad> table(
      image.colorTable.begin(),
      image.colorTable.begin() + std::ptrdiff_t(std::min<size_t>(image.colorTable.size(), 256)));
  if (!core && image.colorsUsed >= 1 && image.colorsUsed < table.size())
    table.resize(image.colorsUsed);
  if (table.empty() && !core && image.palette) {
    for (const TPaletteEntry& e : image.palette->Entries())
      table.push_back(TRGBQuad{e.blue, e.green, e.red, 0});
  }
  if (core && bits <= 8) table.resize(size_t(1) << bits);
  return table;
}

// Everything before the pixels: the file header, the core or info header, the bit-field masks
// and the colour table.
std::vector<uint8_t> HeadBytes(const TBitmapImage& image, const std::vector<TRGBQuad>& table,
                               uint32_t compression, uint32_t imageSize) {
  const int bits = image.bitsPerPixel;
  const bool core = image.coreHeader;
  const uint32_t colors = uint32_t(table.size());
  const bool writeMasks = bits > 8 && compression == kBiBitfields;
  const uint32_t headerSize =
      core ? kCoreHeaderSize + 3 * colors : kInfoHeaderSize + 4 * colors + (writeMasks ? 12 : 0);

  std::vector<uint8_t> head;
  head.reserve(kFileHeaderSize + headerSize);
  head.push_back('B');
  head.push_back('M');
  Put32(head, kFileHeaderSize + headerSize + imageSize);
  Put32(head, 0);
  Put32(head, kFileHeaderSize + headerSize);
  if (core) {
    Put32(head, kCoreHeaderSize);
    Put16(head, uint32_t(image.width));
    Put16(head, uint32_t(image.height));
    Put16(head, 1);
    Put16(head, uint32_t(bits));
  } else {
    Put32(head, kInfoHeaderSize);
    Put32(head, uint32_t(image.width));
    Put32(head, uint32_t(image.topDown ? -image.height : image.height));
    Put16(head, 1);
    Put16(head, uint32_t(bits));
    Put32(head, compression);
    Put32(head, imageSize);
    Put32(head, uint32_t(image.xPelsPerMeter));
    Put32(head, uint32_t(image.yPelsPerMeter));
    Put32(head, colors);
    Put32(head, image.colorsImportant);
  }
  if (writeMasks) {
    std::array<uint32_t, 3> masks = image.masks;
    if (masks == std::array<uint32_t, 3>{}) masks = bits == 16 ? kMasks565 : kMasks888;
    for (uint32_t m : masks) Put32(head, m);
  }
  for (const TRGBQuad& q : table) {
    head.push_back(q.blue);
    head.push_back(q.green);
    head.push_back(q.red);
    if (!core) head.push_back(0);
  }
  return head;
}

}  // namespace

void WriteBmp(const TBitmapImage& image, TStream& stream) {
  if (!image.keptFile.empty()) {
    stream.WriteBuffer(image.keptFile.data(), image.keptFile.size());
    return;
  }
  if (!image.HasPixels()) return;

  // The device format is written as the plain 32-bit image it is held in.
  const uint32_t compression = image.device ? kBiRgb : image.compression;
  const uint32_t imageSize = image.stride * uint32_t(image.height);
  const std::vector<uint8_t> head = HeadBytes(image, TableToWrite(image), compression, imageSize);
  stream.WriteBuffer(head.data(), head.size());
  stream.WriteBuffer(image.pixels.data(), imageSize);
}

}  // namespace tinct
