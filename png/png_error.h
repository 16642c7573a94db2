#pragma once

#include "image/exceptions.h"

namespace tinct {

// The PNG reader's and writer's failures; each carries one of the English texts below.
class EOrbPNG : public EInvalidGraphic {
 public:
  using EInvalidGraphic::EInvalidGraphic;
};

namespace pngmsg {
inline constexpr const char* kNotPng = "PNG LoadStream: Not PNG Format";
inline constexpr const char* kTwoHeaders = "Read Header(PNG): appear two IHDR";
inline constexpr const char* kColorType = "Read Header(PNG): Error ColorType";
inline constexpr const char* kCompression = "Read Header(PNG): not support Compression";
inline constexpr const char* kFilter = "Read Header(PNG): not supprt Filter";
inline constexpr const char* kInterlace = "Read Header(PNG): not interlace type";
inline constexpr const char* kZlib = "PNG LoadStream: Error ZLIB";
inline constexpr const char* kReadError = "Read Image (PNG): Read Error";
inline constexpr const char* kGreyDepth = "Read Header(PNG): Error Bitdepth";
inline constexpr const char* kAlphaDepth = "Read Header(PNG): not Use AlphaChannel";
inline constexpr const char* kDepth = "Read Header(PNG): Error BitDepth";
// Ours: a header size that no bitmap of this system can hold.
inline constexpr const char* kImageSize = "Read Header(PNG): Error Image Size";
// Ours, of the writer: zlib refused its settings or its stream, and a chunk past the standard's
// length limit.
inline constexpr const char* kWriteZlib = "PNG SaveToStream: Error ZLIB";
inline constexpr const char* kChunkTooLong = "PNG SaveToStream: Chunk too long";
}  // namespace pngmsg

}  // namespace tinct
