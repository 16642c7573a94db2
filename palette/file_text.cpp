/*
 * Reads a small file whole and checks text: ReadSmallFile gathers the bytes in 64 KiB chunks and
 * stops with an Exception past `limit`, IsUtf8 walks the bytes one encoded sequence at a time, and
 * ParseDecimal reads an unsigned number short enough to fit an int. Each works alone, with no
 * shared state.
 */
#include "palette/file_text.h"

#include <fstream>

#include "image/exceptions.h"

namespace tinct {

std::string ReadSmallFile(const std::string& path, size_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Exception(path + ": cannot be opened");
  std::string bytes;
  char buffer[65536];
  // A short last chunk sets failbit, but gcount still holds what it read, so that chunk is
  // appended too; the loop ends on a read that yields nothing.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, size_t(in.gcount()));
    // The limit is checked after each chunk, so up to 64 KiB beyond it is read before the throw.
    if (bytes.size() > limit)
      throw Exception(path + ": larger than " + std::to_string(limit) + " bytes");
  }
  // Only bad() means a failed read; eof and fail are the normal end.
  if (in.bad()) throw Exception(path + ": cannot be read");
  return bytes;
}

bool IsUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto c = uint8_t(text[i]);
    int more = 0;
    uint32_t code = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      more = 1;
      code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      more = 2;
      code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      more = 3;
      code = c & 0x07;
    } else {
      return false;
    }
    // The lead byte and all its continuation bytes must lie inside the text: a two-byte lead as
    // the last byte fails here.
    if (i + size_t(more) >= text.size()) return false;
    for (int k = 1; k <= more; ++k) {
      const auto d = uint8_t(text[i + size_t(k)]);
      if ((d & 0xC0) != 0x80) return false;
      code = (code << 6) | (d & 0x3F);
    }
    // The smallest code each length may carry rejects overlong forms: C0 80 decodes to 0, below
    // 0x80.
    static constexpr uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (code < kLeast[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += size_t(more) + 1;
  }
  return true;
}

bool ParseDecimal(std::string_view text, int& value) {
  // Nine digits at most keep 999999999 inside int; `value` is left untouched on failure.
  if (text.empty() || text.size() > 9) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  value = v;
  return true;
}

}  // namespace tinct
