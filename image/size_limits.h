#pragma once

#include <cstdint>
#include <optional>

namespace tinct {

// The largest pixel store the project makes: 256 MiB. It holds an 8192 x 8192 image in the
// device format (a 2048 x 2048 sprite sheet zoomed four times); anything a file declares beyond
// it is refused before a byte is allocated.
// Fuzzing builds lower it so that each input runs in microseconds; the checks are the same.
#ifdef TINCT_PIXEL_STORE_LIMIT
inline constexpr uint64_t kMaxPixelStoreBytes = TINCT_PIXEL_STORE_LIMIT;
#else
inline constexpr uint64_t kMaxPixelStoreBytes = uint64_t(1) << 28;
#endif

// Sizes are formed only through these; nullopt means the result does not fit in 32 bits.
constexpr std::optional<uint32_t> CheckedMul(uint64_t a, uint64_t b) {
  if (a != 0 && b > UINT32_MAX / a) return std::nullopt;
  return uint32_t(a * b);
}
constexpr std::optional<uint32_t> CheckedAdd(uint64_t a, uint64_t b) {
  if (a > UINT32_MAX || b > UINT32_MAX - a) return std::nullopt;
  return uint32_t(a + b);
}

// Bytes of `pixels` pixels of `bits` bits, the last one filled as far as the row reaches. The
// caller has bounded the product (CheckedStride, CheckedStoreSize).
constexpr int64_t RowBytes(int64_t pixels, int64_t bits) {
  return (pixels * bits + 7) / 8;
}

// RowBytes padded to a multiple of 4, as the rows of a pixel store are, for a row the caller has
// checked with CheckedStride.
constexpr int RowStride(int64_t width, int64_t bits) {
  return int((RowBytes(width, bits) + 3) & ~int64_t(3));
}

// Bytes of one row of `width` pixels of `bits` bits, padded to a multiple of 4, or nullopt when
// it overflows 32-bit arithmetic.
constexpr std::optional<uint32_t> CheckedStride(int64_t width, int64_t bits) {
  if (width < 0 || bits <= 0) return std::nullopt;
  auto rowBits = CheckedMul(uint64_t(width), uint64_t(bits));
  if (!rowBits) return std::nullopt;
  auto padded = CheckedAdd(*rowBits, 31);
  if (!padded) return std::nullopt;
  return (*padded / 32) * 4;
}

// Bytes of a whole pixel store, or nullopt when it overflows or exceeds kMaxPixelStoreBytes.
constexpr std::optional<uint32_t> CheckedStoreSize(int64_t width, int64_t height, int64_t bits) {
  if (height < 0) return std::nullopt;
  auto stride = CheckedStride(width, bits);
  if (!stride) return std::nullopt;
  auto bytes = CheckedMul(*stride, uint64_t(height));
  if (!bytes || *bytes > kMaxPixelStoreBytes) return std::nullopt;
  return bytes;
}

}  // namespace tinct
