/*
 * Walks a PNG stream chunk by chunk and compares each stored CRC with zlib's crc32 over the
 * chunk's type and data. Chunk data is summed in 64 KiB pieces, so no whole chunk is held in
 * memory. Only a stored CRC that differs gives false. A stream that runs out, a length above
 * 0x7fffffff, or reaching IEND gives true. The first 8 bytes are read and passed over without
 * being compared.
 */
#include "png/chunk_checksums.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>

namespace tinct {

namespace {

constexpr uint32_t kLargestChunk = 0x7fffffff;

uint32_t BigEndian(const uint8_t* bytes) {
  return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

bool ReadWhole(std::istream& in, uint8_t* to, size_t size) {
  in.read(reinterpret_cast<char*>(to), std::streamsize(size));
  return size_t(in.gcount()) == size;
}

}  // namespace

bool PngChecksumsHold(std::istream& in) {
  std::array<uint8_t, 8> head{};
  if (!ReadWhole(in, head.data(), head.size())) return true;  // no signature: not ours to judge
  // A large chunk is summed a piece at a time, as it streams past.
  std::array<uint8_t, 65536> piece{};
  while (ReadWhole(in, head.data(), head.size())) {
    const uint32_t length = BigEndian(head.data());
    if (length > kLargestChunk) return true;
    // The CRC starts on the 4 type bytes; the length field is not part of it.
    uLong crc = crc32(0, head.data() + 4, 4);
    for (uint32_t left = length; left > 0;) {
      const uint32_t take = std::min<uint32_t>(left, uint32_t(piece.size()));
      if (!ReadWhole(in, piece.data(), take)) return true;
      crc = crc32(crc, piece.data(), take);
      left -= take;
    }
    std::array<uint8_t, 4> stored{};
    if (!ReadWhole(in, stored.data(), stored.size())) return true;
    // An early mismatch ends the walk; later chunks are not read.
    if (BigEndian(stored.data()) != uint32_t(crc)) return false;
    if (BigEndian(head.data() + 4) == 0x49454e44) return true;  // IEND
  }
  return true;
}

bool PngChecksumsHold(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  // A file that cannot be opened gives true, as the header promises.
  return !in || PngChecksumsHold(in);
}

}  // namespace tinct
