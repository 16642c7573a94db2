#include "png/encode/segmented_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <system_error>

#include "image/exceptions.h"
#include "png/png_error.h"
#include "png/zlib_heap.h"

namespace tinct {

SegmentedDeflater::SegmentedDeflater(const ZlibSettings& z, int threads, Sink sink)
    : z_(z), threads_(size_t(std::max(threads, 1))), sink_(std::move(sink)) {
  pending_.reserve(kPieceBytes + (size_t(1) << z_.windowBits));
}

SegmentedDeflater::~SegmentedDeflater() = default;

std::array<uint8_t, 2> SegmentedDeflater::Header(const ZlibSettings& z) {
  const int level = z.level == Z_DEFAULT_COMPRESSION ? 6 : z.level;
  const unsigned levelFlags = z.strategy >= Z_HUFFMAN_ONLY || level < 2 ? 0
                              : level < 6                               ? 1
                              : level == 6                              ? 2
                                                                        : 3;
  unsigned header = (unsigned(Z_DEFLATED + ((z.windowBits - 8) << 4)) << 8) | (levelFlags << 6);
  header += 31 - header % 31;
  return {uint8_t(header >> 8), uint8_t(header)};
}

void SegmentedDeflater::Write(std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const size_t room = kPieceBytes - (pending_.size() - dictionary_);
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
  // The next piece's dictionary: the last window's worth of everything written so far.
  const size_t keep = std::min(pending_.size(), size_t(1) << z_.windowBits);
  std::vector<uint8_t> next;
  next.reserve(pending_.capacity());
  next.assign(pending_.end() - ptrdiff_t(keep), pending_.end());
  std::vector<uint8_t> input = std::exchange(pending_, std::move(next));
  const size_t dictionary = std::exchange(dictionary_, keep);
  if (threads_ == 1) {
    Emit(Deflate(z_, input, dictionary, last));
    return;
  }
  if (underWay_.size() == threads_) EmitFirstUnderWay();
  const auto piece = std::make_shared<const std::vector<uint8_t>>(std::move(input));
  try {
    underWay_.push_back(std::async(std::launch::async, [z = z_, piece, dictionary, last] {
      return Deflate(z, *piece, dictionary, last);
    }));
  } catch (const std::system_error&) {
    // A limit on processes refused the thread: this piece is deflated here, after those under
    // way, into the same bytes.
    while (!underWay_.empty()) EmitFirstUnderWay();
    Emit(Deflate(z_, *piece, dictionary, last));
  }
}

void SegmentedDeflater::EmitFirstUnderWay() {
  const Piece piece = underWay_.front().get();
  underWay_.pop_front();
  Emit(piece);
}

void SegmentedDeflater::Emit(const Piece& piece) {
  if (!started_) {
    const std::array<uint8_t, 2> header = Header(z_);
    sink_(header.data(), header.size());
    started_ = true;
  }
  sink_(piece.deflated.data(), piece.deflated.size());
  adler_ = uint32_t(adler32_combine(adler_, piece.adler, z_off_t(piece.length)));
}

SegmentedDeflater::Piece SegmentedDeflater::Deflate(const ZlibSettings& z,
                                                    const std::vector<uint8_t>& input,
                                                    size_t dictionary, bool last) {
  z_stream stream{};
  stream.zalloc = &ZlibHeapAlloc;
  stream.zfree = &ZlibHeapFree;
  // A raw stream: the header and the check value are the whole stream's, written around the
  // pieces.
  const int result =
      deflateInit2(&stream, z.level, Z_DEFLATED, -z.windowBits, z.memLevel, z.strategy);
  if (result == Z_MEM_ERROR) throw EOutOfResources(msg::kOutOfResources);
  if (result != Z_OK) throw EOrbPNG(pngmsg::kWriteZlib);
  struct End {
    z_stream& s;
    ~End() { deflateEnd(&s); }
  } end{stream};
  if (dictionary > 0 && deflateSetDictionary(&stream, input.data(), uInt(dictionary)) != Z_OK)
    throw EOrbPNG(pngmsg::kWriteZlib);

  const uint8_t* data = input.data() + dictionary;
  const size_t length = input.size() - dictionary;
  Piece piece{{}, uint32_t(adler32(1, data, uInt(length))), length};
  // Room for the whole piece at once, and for the marker a sync flush ends with.
  piece.deflated.resize(size_t(deflateBound(&stream, uLong(length))) + 16);
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = uInt(length);
  size_t written = 0;
  while (true) {
    stream.next_out = piece.deflated.data() + written;
    stream.avail_out = uInt(piece.deflated.size() - written);
    const int r = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
    if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) throw EOrbPNG(pngmsg::kWriteZlib);
    written = piece.deflated.size() - stream.avail_out;
    if (last ? r == Z_STREAM_END : stream.avail_in == 0 && stream.avail_out > 0) break;
    piece.deflated.resize(piece.deflated.size() * 2);
  }
  piece.deflated.resize(written);
  return piece;
}

}  // namespace tinct
