#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <span>
#include <utility>
#include <vector>

namespace tinct {

// zlib's settings for one stream, as deflateInit2 takes them (windowBits 9..15).
struct ZlibSettings {
  int level, strategy, memLevel, windowBits;
};

// A zlib stream deflated in pieces, so that several threads can share a large image's data:
// the data is cut every kPieceBytes, each piece is deflated on its own with the window's worth
// of data before it as its dictionary and ends on a byte boundary (a sync flush; the last one
// ends the stream), and the check value is put together from the pieces'. The bytes depend
// on the data and the settings alone, never on the number of threads; a piece costs a few
// bytes of compression at its start.
class SegmentedDeflater {
 public:
  static constexpr size_t kPieceBytes = size_t(1) << 18;
  using Sink = std::function<void(const uint8_t* data, size_t size)>;

  // Up to `threads` pieces are deflated at once (1: each in the calling thread as it fills);
  // the stream's bytes go to `sink` in order.
  SegmentedDeflater(const ZlibSettings& z, int threads, Sink sink);
  ~SegmentedDeflater();  // waits for the pieces under way
  SegmentedDeflater(const SegmentedDeflater&) = delete;
  SegmentedDeflater& operator=(const SegmentedDeflater&) = delete;

  void Write(std::span<const uint8_t> bytes);
  // Deflates what remains and ends the stream.
  void Finish();

  // The zlib stream's first two bytes, as zlib writes them for these settings.
  static std::array<uint8_t, 2> Header(const ZlibSettings& z);

 private:
  struct Piece {
    std::vector<uint8_t> deflated;
    uint32_t adler;  // of the piece's own data
    size_t length;
  };
  static Piece Deflate(const ZlibSettings& z, const std::vector<uint8_t>& input, size_t dictionary,
                       bool last);
  void Submit(bool last);
  void Emit(const Piece& piece);
  void EmitFirstUnderWay();

  ZlibSettings z_;
  size_t threads_;
  Sink sink_;
  std::vector<uint8_t> pending_;  // the dictionary, then the data of the piece being filled
  size_t dictionary_ = 0;
  std::deque<std::future<Piece>> underWay_;
  uint32_t adler_ = 1;
  bool started_ = false;
};

}  // namespace tinct
