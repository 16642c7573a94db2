// RIFF palettes: "RIFF", size, "PAL ", then chunks, of which "data" holds the version 0x0300,
// the colour count and four bytes a colour (red, green, blue, flags), all little-endian. Other
// chunks may come before it and are passed over.
#include <cstdint>

#include "palette/palette_formats.h"

namespace tinct {

namespace {

// Little-endian read; the caller must make sure four bytes lie at `at`. The uint8_t casts stop a
// negative char from sign-extending.
uint32_t Le32(std::string_view b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
         uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t Le16(std::string_view b, size_t at) {
  return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}
// Lowest byte first: 0x0300 with 2 bytes gives 00 03.
void PutLe(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += char(uint8_t(v >> (8 * i)));
}

}  // namespace

TPaletteFile ReadRiffPal(std::string_view bytes, const std::string& name) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "PAL ")
    PaletteError(name, "not a RIFF palette (no RIFF ... PAL header)");
  size_t at = 12;
  while (true) {
    // `at` never exceeds the size, since it starts at 12 after the header check and later takes
    // only values up to the size, so this difference cannot wrap.
    if (bytes.size() - at < 8) PaletteError(name, "the file ends before its data chunk");
    const std::string_view id = bytes.substr(at, 4);
    const uint32_t size = Le32(bytes, at + 4);
    at += 8;
    if (id == "data") {
      if (size < 4 || bytes.size() - at < 4) PaletteError(name, "the data chunk is cut short");
      const uint16_t version = Le16(bytes, at), count = Le16(bytes, at + 2);
      if (version != 0x0300)
        PaletteError(name, "version " + std::to_string(version) + ", not 0x0300");
      CheckColourCount(name, count);
      // After CheckColourCount, 4 * count is at most 1024, and the earlier check makes size - at -
      // 4 non-negative.
      if (size < 4 + 4u * count || bytes.size() - at - 4 < 4u * count) {
        PaletteError(name,
                     "the data chunk holds fewer than its " + std::to_string(count) + " colours");
      }
      TPaletteFile palette;
      for (size_t i = 0; i < count; ++i) {
        // Each entry follows the 4-byte version and count; its flags byte at e + 3 is not read,
        // and 0 is stored.
        const size_t e = at + 4 + 4 * i;
        palette.colours.push_back(
            {uint8_t(bytes[e]), uint8_t(bytes[e + 1]), uint8_t(bytes[e + 2]), 0});
      }
      return palette;
    }
    // Chunks are padded to an even size.
    const uint64_t next = uint64_t(at) + size + (size & 1);
    if (next > bytes.size()) PaletteError(name, "the file ends before its data chunk");
    at = size_t(next);
  }
}

std::string WriteRiffPal(const TPaletteFile& palette) {
  const uint32_t count = uint32_t(palette.colours.size());
  // 16 colours give 68 bytes; the RIFF size is then 80 ("PAL " plus the 8-byte chunk header plus
  // the data), and the whole file is 88.
  const uint32_t dataSize = 4 + 4 * count;
  std::string out = "RIFF";
  PutLe(out, 4 + 8 + dataSize, 4);
  // The form type "PAL " and the data chunk's id, written back to back.
  out += "PAL data";
  PutLe(out, dataSize, 4);
  PutLe(out, 0x0300, 2);
  PutLe(out, count, 2);
  for (const TPaletteEntry& c : palette.colours) {
    out += char(c.red);
    out += char(c.green);
    out += char(c.blue);
    out += char(0);
  }
  return out;
}

}  // namespace tinct
