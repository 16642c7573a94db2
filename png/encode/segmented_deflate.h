#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <span>
#include <vector>

namespace tinct {

// The level that stands for the writer's default: each piece's level chosen by how well its
// data deflates (see LevelForData), and a sprite's deflated by zlib (see kSmallImageData).
inline constexpr int kDataDeflateLevel = -1;
// Image data of less than this (a sprite's: a 64 x 64 RGBA sprite holds 16 KiB) is deflated at
// the default by zlib's default level on a kept stream, without any trial of levels or filters: a
// trial and libdeflate's clearing of its tables for each buffer cost as much as the deflating.
inline constexpr size_t kSmallImageData = size_t(1) << 16;
// The strongest level there is.
inline constexpr int kMaxDeflateLevel = 12;

// The level a graphic's CompressionLevel stands for: -1 (or any other negative) the default,
// else 0..12 (0 stores the data without compressing it).
int DeflateLevelFor(int compressionLevel);

// The size `data` deflates to at the fastest level: a quick trial of how well it deflates.
size_t FastDeflatedSize(std::span<const uint8_t> data);

// A zlib stream deflated in pieces with libdeflate, which compresses whole buffers: the data is
// cut every kPieceBytes and each piece is deflated on its own, so that several threads can
// share a large image's data. Every piece but the last is made to end on a byte boundary
// without ending the stream (its final block turned into an ordinary one, followed by an
// empty stored block), and the check value is put together from the pieces'. The bytes depend
// on the data and the level alone, never on the number of threads; a piece starts without the
// data before it, which costs a little compression at its start (on palette art some 1% a
// piece: a sprite sheet of a megabyte is still one piece).
class SegmentedDeflater {
 public:
  static constexpr size_t kPieceBytes = size_t(1) << 20;
  using Sink = std::function<void(const uint8_t* data, size_t size)>;

  // `total`: the bytes that will be written (for the buffers' sizes only). Up to `threads`
  // pieces are deflated at once (1: each in the calling thread as it fills); the stream's bytes
  // go to `sink` in order.
  SegmentedDeflater(int level, int threads, uint64_t total, Sink sink);
  ~SegmentedDeflater();  // waits for the pieces under way
  SegmentedDeflater(const SegmentedDeflater&) = delete;
  SegmentedDeflater& operator=(const SegmentedDeflater&) = delete;

  void Write(std::span<const uint8_t> bytes);
  // Deflates what remains and ends the stream.
  void Finish();

  // The zlib stream's first two bytes for this level, as libdeflate writes them.
  static std::array<uint8_t, 2> Header(int level);

 private:
  struct Piece {
    std::vector<uint8_t> deflated;
    uint32_t adler;  // of the piece's own data
    size_t length;
  };
  static Piece Deflate(int level, const std::vector<uint8_t>& input, bool last);
  void Submit(bool last);
  void Emit(const Piece& piece);
  void EmitFirstUnderWay();

  int level_;
  size_t threads_;
  uint64_t left_;  // bytes still to come, as `total` announced them
  Sink sink_;
  std::vector<uint8_t> pending_;  // the data of the piece being filled
  std::deque<std::future<Piece>> underWay_;
  uint32_t adler_ = 1;
  bool started_ = false;
};

}  // namespace tinct
