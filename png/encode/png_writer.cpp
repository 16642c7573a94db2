#include "png/encode/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <string_view>

#include "image/exceptions.h"
#include "image/size_limits.h"
#include "image/stream.h"
#include "png/encode/png_filter_choice.h"
#include "png/encode/png_write_plan.h"
#include "png/encode/segmented_deflate.h"
#include "png/orb_png.h"
#include "png/png_error.h"
#include "png/png_passes.h"

namespace tinct {

namespace {

// --best: the level its filters are tried at, and the fast level that ranks them. Level 11
// comes within 1% of 12 on sprites in some two thirds of the time.
constexpr int kBestLevel = 11;
constexpr int kBestRankingLevel = 4;
// The default's level for rows the trial filtered Up: on such data (a sprite sheet's) level 5
// deflates some 5% larger than 7 in half the time, and the file stays a quarter smaller than
// None would make it.
constexpr int kUpFilteredLevel = 5;

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF;  // the standard's limit for 4-byte numbers

void PutLong(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// Writes chunks: length, type, data, and the CRC of type and data.
class ChunkWriter {
 public:
  explicit ChunkWriter(TStream& out) : out_(out) {}

  void Signature() { out_.WriteBuffer(kSignature, sizeof kSignature); }

  void Chunk(const char (&type)[5], const uint8_t* data, size_t length) {
    if (length > kMaxChunkLength) throw EOrbPNG(pngmsg::kChunkTooLong);
    uint8_t head[8];
    for (int i = 0; i < 4; ++i) head[i] = uint8_t(length >> (24 - 8 * i));
    std::memcpy(head + 4, type, 4);
    uint32_t crc = uint32_t(crc32(0, head + 4, 4));
    if (length) crc = uint32_t(crc32(crc, data, uInt(length)));
    const uint8_t tail[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8),
                             uint8_t(crc)};
    out_.WriteBuffer(head, sizeof head);
    if (length) out_.WriteBuffer(data, length);
    out_.WriteBuffer(tail, sizeof tail);
  }
  void Chunk(const char (&type)[5], const Bytes& data) { Chunk(type, data.data(), data.size()); }

 private:
  TStream& out_;
};

// Gathers the image data into pieces, deflates each whole (on up to `threads` threads) and
// writes an IDAT chunk whenever a chunk's worth of compressed bytes is ready.
class ImageDataWriter {
 public:
  ImageDataWriter(ChunkWriter& chunks, int chunkSize, int level, uint64_t total, int threads)
      : chunks_(chunks),
        size_(size_t(chunkSize)),
        buffer_(std::make_unique<uint8_t[]>(size_)),
        pieces_(level, threads, total,
                [this](const uint8_t* data, size_t size) { Put(data, size); }) {}

  void Write(std::span<const uint8_t> bytes) { pieces_.Write(bytes); }

  void Finish() {
    pieces_.Finish();
    if (filled_ > 0) chunks_.Chunk("IDAT", buffer_.get(), filled_);
  }

 private:
  // Compressed bytes, cut into chunks of the graphic's size.
  void Put(const uint8_t* data, size_t size) {
    while (size > 0) {
      const size_t take = std::min(size, size_ - filled_);
      std::memcpy(buffer_.get() + filled_, data, take);
      filled_ += take;
      data += take;
      size -= take;
      if (filled_ == size_) {
        chunks_.Chunk("IDAT", buffer_.get(), filled_);
        filled_ = 0;
      }
    }
  }

  ChunkWriter& chunks_;
  size_t size_;
  std::unique_ptr<uint8_t[]> buffer_;
  size_t filled_ = 0;
  SegmentedDeflater pieces_;  // last: its pieces under way are waited for before the rest goes
};

// The filter set for this image: the standard's advice for rfByImageKind, None for no set.
uint8_t FilterSet(uint8_t rowFilter, const PngWritePlan& plan) {
  if (rowFilter & rfByImageKind)
    return plan.colorType == ctPalette || plan.bitDepth < 8 ? uint8_t(rfNone) : uint8_t(rfAdaptive);
  const uint8_t set = rowFilter & rfAdaptive;
  return set ? set : uint8_t(rfNone);
}

// At the default, the filter for the rows of a palette or low-depth image of more than a
// sprite's data: None, as the standard advises, or Up where the first rows deflate smaller so.
// A sheet of sprites repeats much of a row a row below, which Up turns into zeros: some 27%
// smaller than None on the benchmark's sheet (Paeth gives 8% more, and costs more to filter than
// all the deflating). A single sprite does better with None, and is not tried: the trial would
// cost as much as its deflating.
uint8_t TriedPaletteFilter(PngRowPacker& packer, int bpp, int rowBytes, int height) {
  constexpr int kSampleBytes = 1 << 16;
  const int rows = std::clamp(kSampleBytes / (rowBytes + 1), 1, height);
  size_t sizes[2];
  const uint8_t sets[2] = {rfNone, rfUp};
  Bytes sample;
  for (int i = 0; i < 2; ++i) {
    PngRowFilter filter(sets[i], bpp, rowBytes);
    filter.StartPass(rowBytes);
    sample.clear();
    for (int y = 0; y < rows; ++y) {
      packer.Pack(y, filter.RowBuffer());
      const std::span<const uint8_t> row = filter.Filter();
      sample.insert(sample.end(), row.begin(), row.end());
    }
    sizes[i] = FastDeflatedSize(sample);
  }
  return sizes[1] < sizes[0] ? uint8_t(rfUp) : uint8_t(rfNone);
}

// Copies pixels first, first + step, ... of a packed row into a packed pass row.
void PickPixels(const uint8_t* row, int bits, int first, int step, int count, uint8_t* out) {
  if (bits >= 8) {
    const size_t bytes = size_t(bits / 8);
    for (int k = 0; k < count; ++k)
      std::memcpy(out + size_t(k) * bytes, row + size_t(first + k * step) * bytes, bytes);
    return;
  }
  const unsigned top = (1u << bits) - 1;
  const int perByte = 8 / bits;
  unsigned byte = 0;
  int filled = 0;
  for (int k = 0; k < count; ++k) {
    const int bit = (first + k * step) * bits;
    byte = (byte << bits) | ((row[bit >> 3] >> (8 - bits - (bit & 7))) & top);
    if (++filled == perByte) {
      *out++ = uint8_t(byte);
      byte = 0;
      filled = 0;
    }
  }
  if (filled) *out = uint8_t(byte << (bits * (perByte - filled)));
}

// Reports the rows written through the graphic's OnProgress, each percent once.
class SaveProgress {
 public:
  SaveProgress(const TOrbPNG& png, int total)
      : png_(png), total_(std::max(total, 1)), active_(bool(png.OnProgress)) {
    Report(TProgressStage::Starting, 0);
  }
  void Row(int done) {
    if (!active_) return;
    const int percent = int(int64_t(done) * 100 / total_);
    if (percent > last_ && percent < 100) Report(TProgressStage::Running, percent);
  }
  void End() { Report(TProgressStage::Ending, 100); }

 private:
  void Report(TProgressStage stage, int percent) {
    if (!active_) return;
    last_ = percent;
    png_.OnProgress(const_cast<TOrbPNG*>(&png_), stage, uint8_t(percent), false, TRect{}, "");
  }
  const TOrbPNG& png_;
  int total_;
  bool active_;
  int last_ = -1;
};

void WriteImageData(const TOrbPNG& png, const PngWritePlan& plan, const TPNGCompression& c,
                    ChunkWriter& chunks) {
  const TBitmapImage& image = png.ImageBitmap->Image();
  const int width = image.width, height = image.height;
  PngRowPacker packer(image, plan.mask, plan.samples, plan.bitDepth);
  const int bits = packer.BitsPerPixel();
  const auto rowBytes = [bits](int pixels) { return int(RowBytes(pixels, bits)); };
  const bool adam7 = png.Interlace != 0;
  uint64_t total = 0;  // bytes of filtered rows
  for (int pass = 0; pass < (adam7 ? 7 : 1); ++pass) {
    const PassGeometry g = adam7 ? kAdam7[pass] : kWholeImage;
    const int pixels = PassCount(width, g.firstColumn, g.columnStep);
    if (pixels > 0)
      total += uint64_t(PassCount(height, g.firstRow, g.rowStep)) * (1 + rowBytes(pixels));
  }
  const int bpp = std::max(bits / 8, 1);
  uint8_t filterSet = FilterSet(c.rowFilter, plan);
  int level = c.level;
  if ((c.rowFilter & rfByImageKind) && filterSet == rfNone &&
      DeflateLevelFor(c.level) == kDataDeflateLevel && !adam7 && total >= kSmallImageData) {
    filterSet = TriedPaletteFilter(packer, bpp, rowBytes(width), height);
    if (filterSet == rfUp) level = kUpFilteredLevel;
  }
  PngRowFilter filter(filterSet, bpp, rowBytes(width));
  ImageDataWriter data(chunks, std::clamp(png.ChunkSize, 256, 100000), level, total,
                       png.CompressionThreads);

  Bytes whole(adam7 ? size_t(rowBytes(width)) : 0);  // a row before its pass's pixels are picked
  SaveProgress progress(png, PassRowTotal(adam7 ? 1 : 0, height));
  int rowsDone = 0;
  for (int pass = 0; pass < (adam7 ? 7 : 1); ++pass) {
    const PassGeometry g = adam7 ? kAdam7[pass] : kWholeImage;
    const int pixels = PassCount(width, g.firstColumn, g.columnStep);
    if (pixels == 0 || PassCount(height, g.firstRow, g.rowStep) == 0) continue;
    filter.StartPass(rowBytes(pixels));
    for (int y = g.firstRow; y < height; y += g.rowStep) {
      if (adam7) {
        packer.Pack(y, whole.data());
        PickPixels(whole.data(), bits, g.firstColumn, g.columnStep, pixels, filter.RowBuffer());
      } else {
        packer.Pack(y, filter.RowBuffer());
      }
      data.Write(filter.Filter());
      progress.Row(++rowsDone);
    }
  }
  data.Finish();
  progress.End();
}

Bytes Header(const TBitmapImage& image, const PngWritePlan& plan, bool adam7) {
  Bytes out;
  PutLong(out, uint32_t(image.width));
  PutLong(out, uint32_t(image.height));
  out.insert(out.end(),
             {uint8_t(plan.bitDepth), uint8_t(plan.colorType), 0, 0, uint8_t(adam7 ? 1 : 0)});
  return out;
}

// The texts the reader joined into Comment, each once followed by CR LF and with a CR LF
// between two: split where that leaves no text empty, so that reading gives Comment again.
std::vector<std::string_view> CommentTexts(std::string_view comment) {
  if (comment.ends_with("\r\n")) comment.remove_suffix(2);
  std::vector<std::string_view> texts;
  size_t start = 0, from = 0;
  while (true) {
    const size_t at = comment.find("\r\n\r\n", from);
    if (at == std::string_view::npos) break;
    if (at > start && at + 4 < comment.size()) {
      texts.push_back(comment.substr(start, at - start));
      start = at + 4;
      from = start;
    } else {
      from = at + 2;
    }
  }
  if (start < comment.size()) texts.push_back(comment.substr(start));
  return texts;
}

Bytes TimeData(const TPNGTime& t) {
  return {uint8_t(t.year >> 8), uint8_t(t.year), t.month, t.day, t.hour, t.minute, t.second};
}

// The file's kept chunks that stood at `place`, in the file's order.
void WriteKeptChunks(const TOrbPNG& png, TPNGChunkPlace place, ChunkWriter& chunks) {
  for (const TPNGChunk& chunk : png.KeptChunks) {
    if (chunk.place != place) continue;
    const char type[5] = {char(chunk.type >> 24), char(chunk.type >> 16), char(chunk.type >> 8),
                          char(chunk.type), 0};
    chunks.Chunk(type, chunk.data);
  }
}

// gAMA's value, or 0 when the graphic has no gamma to write.
uint32_t GammaValue(double gamma) {
  if (!(gamma > 0)) return 0;
  return uint32_t(std::round(std::min(gamma * 100000.0, double(kMaxChunkLength))));
}

}  // namespace

void WritePng(const TOrbPNG& png, const TPNGCompression& compression, TStream& stream) {
  const TBitmapImage& image = png.ImageBitmap->Image();
  if (!image.HasPixels()) return;
  const PngWritePlan plan = PlanPngWrite(png);
  // A palette raised to 8 bits or the RGBA of an indexed image can make a PNG row many times
  // the image's own; one such row may take no more than a whole pixel store.
  const int bits = PngRowPacker::BitsPerPixel(plan.samples, plan.bitDepth);
  const uint64_t rowBytes = uint64_t(RowBytes(image.width, bits));
  if (rowBytes > kMaxPixelStoreBytes) throw EOutOfResources(msg::kOutOfResources);
  const bool adam7 = png.Interlace != 0;
  ChunkWriter chunks(stream);
  chunks.Signature();
  chunks.Chunk("IHDR", Header(image, plan, adam7));
  // gAMA must come before PLTE: readers take it for the palette's colours too, and ours
  // passes over one that follows PLTE.
  if (const uint32_t gamma = GammaValue(png.Gamma)) {
    Bytes data;
    PutLong(data, gamma);
    chunks.Chunk("gAMA", data);
  }
  if (std::any_of(png.Chromaticities.begin(), png.Chromaticities.end(),
                  [](int32_t v) { return v != 0; })) {
    Bytes data;
    for (int32_t v : png.Chromaticities) PutLong(data, uint32_t(v));
    chunks.Chunk("cHRM", data);
  }
  WriteKeptChunks(png, TPNGChunkPlace::BeforePalette, chunks);
  if (!plan.palette.empty()) chunks.Chunk("PLTE", plan.palette);
  if (!plan.transparency.empty()) chunks.Chunk("tRNS", plan.transparency);
  WriteKeptChunks(png, TPNGChunkPlace::BeforeImageData, chunks);
  if (png.ResolutionX != 0 || png.ResolutionY != 0 || png.ResolutionUnit != 0) {
    Bytes data;
    PutLong(data, uint32_t(png.ResolutionX));
    PutLong(data, uint32_t(png.ResolutionY));
    data.push_back(png.ResolutionUnit);
    chunks.Chunk("pHYs", data);
  }
  for (std::string_view text : CommentTexts(png.Comment)) {
    Bytes data{'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
    data.insert(data.end(), text.begin(), text.end());
    chunks.Chunk("tEXt", data);
  }
  if (png.StampTime) {
    chunks.Chunk("tIME", TimeData(UtcNow()));
  } else if (png.ModificationTime.year != 0) {
    chunks.Chunk("tIME", TimeData(png.ModificationTime));
  }
  WriteImageData(png, plan, compression, chunks);
  WriteKeptChunks(png, TPNGChunkPlace::AfterImageData, chunks);
  chunks.Chunk("IEND", nullptr, 0);
}

std::vector<TPNGCompression> BestCompressions() {
  std::vector<TPNGCompression> out;
  // The likeliest winners first, so that later trials stop early.
  for (uint8_t filter : {rfAdaptive, rfNone, rfPaeth, rfSub, rfUp, rfAverage})
    out.push_back(TPNGCompression{filter, kBestLevel});
  // The default file, quickly made, so that the smallest is never larger than it (the
  // strongest level is smaller almost always, not always).
  out.push_back(TPNGCompression{rfByImageKind, -1});
  return out;
}

namespace {

struct NoSmaller {};

// Memory for one trial, which gives up once it holds as many bytes as the best so far.
class TrialStream : public TStream {
 public:
  explicit TrialStream(size_t limit) : limit_(limit) {}
  size_t Read(void*, size_t) override { return 0; }
  size_t Write(const void* buffer, size_t count) override {
    if (bytes.size() + count >= limit_) throw NoSmaller{};
    const auto* p = static_cast<const uint8_t*>(buffer);
    bytes.insert(bytes.end(), p, p + count);
    return count;
  }
  int64_t Seek(int64_t, TSeekOrigin) override { return int64_t(bytes.size()); }

  Bytes bytes;

 private:
  size_t limit_;
};

}  // namespace

TPNGCompression WriteSmallestPng(const TOrbPNG& png, TStream& stream,
                                 std::span<const TPNGCompression> candidates) {
  Bytes best;
  TPNGCompression chosen = candidates.empty() ? png.Compression() : candidates.front();
  bool found = false;
  for (const TPNGCompression& c : candidates) {
    TrialStream trial(found ? best.size() : SIZE_MAX);
    try {
      WritePng(png, c, trial);
    } catch (const NoSmaller&) {
      continue;
    }
    best = std::move(trial.bytes);
    chosen = c;
    found = true;
  }
  if (found) {
    stream.WriteBuffer(best.data(), best.size());
  } else {
    WritePng(png, chosen, stream);
  }
  return chosen;
}

TPNGCompression WriteBestPng(const TOrbPNG& png, TStream& stream) {
  const std::vector<TPNGCompression> candidates = BestCompressions();
  // The filters ranked by the files a fast level makes of them: which filter suits an image
  // hardly depends on the level, and the strong levels are slow.
  size_t best = 0, bestBytes = SIZE_MAX;
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (candidates[i].level != kBestLevel) continue;
    TrialStream trial(bestBytes);
    try {
      WritePng(png, {candidates[i].rowFilter, kBestRankingLevel}, trial);
    } catch (const NoSmaller&) {
      continue;
    }
    best = i;
    bestBytes = trial.bytes.size();
  }
  // The winner at the strong level, or the default file where that is smaller.
  const TPNGCompression finalists[] = {candidates[best], candidates.back()};
  return WriteSmallestPng(png, stream, finalists);
}

TPNGTime UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  return TPNGTime{uint16_t(utc.tm_year + 1900), uint8_t(utc.tm_mon + 1), uint8_t(utc.tm_mday),
                  uint8_t(utc.tm_hour),         uint8_t(utc.tm_min),     uint8_t(utc.tm_sec)};
}

}  // namespace tinct
