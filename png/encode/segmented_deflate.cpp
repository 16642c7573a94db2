#include "png/encode/segmented_deflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>

#include "image/exceptions.h"
#include "png/png_error.h"
#include "png/zlib_heap.h"

namespace tinct {

namespace {

struct FreeCompressor {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, FreeCompressor>;

// Compressors kept from one piece to the next, by level: making one allocates its tables (some
// megabytes at the strongest levels), more than deflating a whole sprite costs. A compressor
// holds nothing of the data it compressed before, so a kept one writes what a new one would.
class CompressorShelf {
 public:
  Compressor Take(int level) {
    {
      const std::lock_guard lock(mutex_);
      auto& kept = shelf_[size_t(level)];
      if (!kept.empty()) {
        Compressor c = std::move(kept.back());
        kept.pop_back();
        return c;
      }
    }
    Compressor c(libdeflate_alloc_compressor(level));
    if (!c) throw EOutOfResources(msg::kOutOfResources);
    return c;
  }
  void Give(int level, Compressor c) {
    const std::lock_guard lock(mutex_);
    shelf_[size_t(level)].push_back(std::move(c));
  }

 private:
  std::mutex mutex_;
  std::vector<Compressor> shelf_[kMaxDeflateLevel + 1];
};

CompressorShelf& Shelf() {
  static CompressorShelf shelf;
  return shelf;
}

// Turns a whole raw deflate stream into one that goes on after it: its final block's flag is
// cleared and an empty stored block brings it to a byte boundary, as zlib's sync flush ends.
// Where the final block starts and the stream ends are bit positions that only decoding the
// blocks tells; inflating the piece into `scratch` (its own length) finds both.
void MakeContinuable(std::vector<uint8_t>& deflated, std::vector<uint8_t>& scratch) {
  z_stream s{};
  s.zalloc = &ZlibHeapAlloc;
  s.zfree = &ZlibHeapFree;
  if (inflateInit2(&s, -15) != Z_OK) throw EOutOfResources(msg::kOutOfResources);
  struct End {
    z_stream& s;
    ~End() { inflateEnd(&s); }
  } end{s};
  s.next_in = deflated.data();
  s.avail_in = uInt(deflated.size());
  s.next_out = scratch.data();
  s.avail_out = uInt(scratch.size());
  const auto bitsTaken = [&] {
    return uint64_t(s.next_in - deflated.data()) * 8 - uint64_t(s.data_type & 63);
  };
  uint64_t lastBlock = 0;  // a block starts where the one before it ended
  while (true) {
    // Z_BLOCK stops at the end of every block (128), telling whether it was the final one (64)
    // and how many of the bits taken are left.
    const int r = inflate(&s, Z_BLOCK);
    if (r != Z_OK || !(s.data_type & 128)) throw EOrbPNG(pngmsg::kWriteZlib);
    if (s.data_type & 64) break;
    lastBlock = bitsTaken();
  }
  const uint64_t endBits = bitsTaken();
  if ((endBits + 7) / 8 != deflated.size()) throw EOrbPNG(pngmsg::kWriteZlib);
  deflated[size_t(lastBlock / 8)] &= uint8_t(~(1u << (lastBlock % 8)));
  // The empty stored block's three header bits (not final, type 0) are zeros: they fit in the
  // last byte when it has room, else in one more; then come LEN 0 and NLEN 0xFFFF.
  const unsigned usedInLast = unsigned(endBits - (deflated.size() - 1) * 8);  // 1..8
  deflated.back() &= uint8_t((1u << usedInLast) - 1);
  if (usedInLast + 3 > 8) deflated.push_back(0);
  deflated.insert(deflated.end(), {0, 0, 0xFF, 0xFF});
}

// The level for a piece at the default: data that even the fastest level cannot shrink to a
// quarter (noisy pictures) takes the near-optimal level 10, which on such data is about as fast as
// zlib's default level and some 4% smaller than every lazy level; data that deflates well (palette
// art) takes lazy level 7, where the near-optimal levels take many times longer. Only the piece's
// first 64 KiB are tried, which costs little beside a large piece; a last piece of less than 1 KiB
// tells too little and takes level 7.
int LevelForData(const std::vector<uint8_t>& input) {
  constexpr size_t kSample = size_t(1) << 16, kTooLittle = size_t(1) << 10;
  const size_t sample = std::min(input.size(), kSample);
  if (sample < kTooLittle) return 7;
  return FastDeflatedSize(std::span(input).first(sample)) > sample / 4 ? 10 : 7;
}

// Image data of less than kSmallImageData is deflated by zlib at its default level at the
// writer's default (a large image's last piece, short as it may be, is not: it is tried). On a few
// kilobytes of palette art every lazy level of libdeflate comes out 1.5-4% larger than zlib's level
// 6, and takes as long, as it clears its tables for each buffer; its near-optimal levels are
// smaller but cost some 1 ms a sprite, twenty times as much.
constexpr int kSmallDataZlibLevel = 6;
// The level that stands for that.
constexpr int kSmallDataLevel = -2;

// A raw deflate stream of the whole `input` by zlib, on a stream kept by the thread: setting one
// up allocates some 256 KiB, more than deflating a sprite costs.
std::vector<uint8_t> ZlibDeflate(const std::vector<uint8_t>& input) {
  struct Kept {
    z_stream s{};
    bool ready = false;
    ~Kept() {
      if (ready) deflateEnd(&s);
    }
  };
  thread_local Kept kept;
  z_stream& s = kept.s;
  if (!kept.ready) {
    s.zalloc = &ZlibHeapAlloc;
    s.zfree = &ZlibHeapFree;
    if (deflateInit2(&s, kSmallDataZlibLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw EOutOfResources(msg::kOutOfResources);
    kept.ready = true;
  } else if (deflateReset(&s) != Z_OK) {
    throw EOrbPNG(pngmsg::kWriteZlib);
  }
  std::vector<uint8_t> out(deflateBound(&s, uLong(input.size())));
  s.next_in = const_cast<uint8_t*>(input.data());
  s.avail_in = uInt(input.size());
  s.next_out = out.data();
  s.avail_out = uInt(out.size());
  if (deflate(&s, Z_FINISH) != Z_STREAM_END) throw EOrbPNG(pngmsg::kWriteZlib);
  out.resize(out.size() - s.avail_out);
  return out;
}

}  // namespace

size_t FastDeflatedSize(std::span<const uint8_t> data) {
  Compressor probe = Shelf().Take(1);
  const size_t room = libdeflate_deflate_compress_bound(probe.get(), data.size());
  const std::unique_ptr<uint8_t[]> out(new uint8_t[room]);  // only its written pages touched
  const size_t size =
      libdeflate_deflate_compress(probe.get(), data.data(), data.size(), out.get(), room);
  Shelf().Give(1, std::move(probe));
  return size;
}

int DeflateLevelFor(int compressionLevel) {
  return compressionLevel < 0 ? kDataDeflateLevel : std::min(compressionLevel, kMaxDeflateLevel);
}

SegmentedDeflater::SegmentedDeflater(int level, int threads, uint64_t total, Sink sink)
    : level_(DeflateLevelFor(level) == kDataDeflateLevel && total < kSmallImageData
                 ? kSmallDataLevel
                 : DeflateLevelFor(level)),
      threads_(size_t(std::max(threads, 1))),
      left_(total),
      sink_(std::move(sink)) {
  pending_.reserve(size_t(std::min<uint64_t>(left_, kPieceBytes)));
}

SegmentedDeflater::~SegmentedDeflater() = default;

std::array<uint8_t, 2> SegmentedDeflater::Header(int level) {
  // A 32 KiB window, and the level's class in the flags.
  if (level == kSmallDataLevel) level = kSmallDataZlibLevel;
  if (level == kDataDeflateLevel) level = 7;  // whatever the pieces take: the flags only inform
  const unsigned levelFlags = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  unsigned header = (0x78u << 8) | (levelFlags << 6);
  header += 31 - header % 31;
  return {uint8_t(header >> 8), uint8_t(header)};
}

void SegmentedDeflater::Write(std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const size_t room = kPieceBytes - pending_.size();
    const size_t take = std::min(room, bytes.size());
    pending_.insert(pending_.end(), bytes.begin(), bytes.begin() + ptrdiff_t(take));
    bytes = bytes.subspan(take);
    if (take == room) Submit(false);
  }
}

void SegmentedDeflater::Finish() {
  Submit(true);
  while (!underWay_.empty()) EmitFirstUnderWay();
  const uint8_t check[4] = {uint8_t(adler_ >> 24), uint8_t(adler_ >> 16), uint8_t(adler_ >> 8),
                            uint8_t(adler_)};
  sink_(check, sizeof check);
}

void SegmentedDeflater::Submit(bool last) {
  left_ -= std::min<uint64_t>(left_, pending_.size());
  std::vector<uint8_t> next;
  if (!last) next.reserve(size_t(std::min<uint64_t>(left_, kPieceBytes)));
  std::vector<uint8_t> input = std::exchange(pending_, std::move(next));
  if (threads_ == 1 || (last && underWay_.empty())) {
    Emit(Deflate(level_, input, last));
    return;
  }
  if (underWay_.size() == threads_) EmitFirstUnderWay();
  const auto piece = std::make_shared<const std::vector<uint8_t>>(std::move(input));
  try {
    underWay_.push_back(std::async(std::launch::async, [level = level_, piece, last] {
      return Deflate(level, *piece, last);
    }));
  } catch (const std::system_error&) {
    // A limit on processes refused the thread: this piece is deflated here, after those under
    // way, into the same bytes.
    while (!underWay_.empty()) EmitFirstUnderWay();
    Emit(Deflate(level_, *piece, last));
  }
}

void SegmentedDeflater::EmitFirstUnderWay() {
  const Piece piece = underWay_.front().get();
  underWay_.pop_front();
  Emit(piece);
}

void SegmentedDeflater::Emit(const Piece& piece) {
  if (!started_) {
    const std::array<uint8_t, 2> header = Header(level_);
    sink_(header.data(), header.size());
    started_ = true;
  }
  sink_(piece.deflated.data(), piece.deflated.size());
  adler_ = uint32_t(adler32_combine(adler_, piece.adler, z_off_t(piece.length)));
}

SegmentedDeflater::Piece SegmentedDeflater::Deflate(int level, const std::vector<uint8_t>& input,
                                                    bool last) {
  Piece piece{{}, libdeflate_adler32(1, input.data(), input.size()), input.size()};
  if (level == kSmallDataLevel) {
    piece.deflated = ZlibDeflate(input);
  } else {
    if (level == kDataDeflateLevel) level = LevelForData(input);
    Compressor compressor = Shelf().Take(level);
    // Room for the whole piece at once, and for the empty block a piece that goes on ends with.
    piece.deflated.resize(libdeflate_deflate_compress_bound(compressor.get(), input.size()) + 8);
    const size_t written = libdeflate_deflate_compress(
        compressor.get(), input.data(), input.size(), piece.deflated.data(), piece.deflated.size());
    Shelf().Give(level, std::move(compressor));
    if (written == 0) throw EOrbPNG(pngmsg::kWriteZlib);
    piece.deflated.resize(written);
  }
  if (!last) {
    std::vector<uint8_t> scratch(input.size());
    MakeContinuable(piece.deflated, scratch);
  }
  return piece;
}

}  // namespace tinct
