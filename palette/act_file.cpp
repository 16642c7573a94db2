// Adobe colour tables: 256 RGB triples (768 bytes), and in the longer form four more bytes, the
// big-endian count of colours in use and the transparent entry (0xFFFF for none).
#include "palette/palette_formats.h"

namespace tinct {

namespace {
// 256 RGB triples of 3 bytes each; the four-byte tail starts at this offset.
constexpr size_t kTable = 768;
uint16_t Be16(std::string_view b, size_t at) {
  return uint16_t(uint8_t(b[at]) << 8 | uint8_t(b[at + 1]));
}
}  // namespace

TPaletteFile ReadAct(std::string_view bytes, const std::string& name) {
  if (bytes.size() != kTable && bytes.size() != kTable + 4) {
    PaletteError(name,
                 std::to_string(bytes.size()) + " bytes; an .act colour table is 768 or 772 bytes");
  }
  size_t count = 256;
  TPaletteFile palette;
  if (bytes.size() == kTable + 4) {
    // Big-endian, as bytes 0x00 0x10 give 16: only the first `count` triples are read, and the
    // rest of the table is ignored.
    count = Be16(bytes, kTable);
    CheckColourCount(name, count);
    const uint16_t transparent = Be16(bytes, kTable + 2);
    if (transparent != 0xFFFF) {
      // An index equal to `count` is already outside: with 16 colours, entry 16 is refused.
      if (transparent >= count) {
        PaletteError(name, "transparent entry " + std::to_string(transparent) +
                               " lies outside its " + std::to_string(count) + " colours");
      }
      palette.transparentIndex = transparent;
    }
  }
  for (size_t i = 0; i < count; ++i) {
    palette.colours.push_back(
        {uint8_t(bytes[3 * i]), uint8_t(bytes[3 * i + 1]), uint8_t(bytes[3 * i + 2]), 0});
  }
  return palette;
}

std::string WriteAct(const TPaletteFile& palette) {
  // Always the long 772-byte form; entries past the palette's colours stay zero.
  std::string out(kTable + 4, '\0');
  for (size_t i = 0; i < palette.colours.size(); ++i) {
    out[3 * i] = char(palette.colours[i].red);
    out[3 * i + 1] = char(palette.colours[i].green);
    out[3 * i + 2] = char(palette.colours[i].blue);
  }
  const size_t count = palette.colours.size();
  // Without a transparent entry, the tail holds 0xFFFF.
  const int transparent = palette.transparentIndex.value_or(0xFFFF);
  // High byte first, as ReadAct reads it: 16 colours give 0x00 0x10.
  out[kTable] = char(count >> 8);
  out[kTable + 1] = char(count & 0xFF);
  out[kTable + 2] = char(transparent >> 8);
  out[kTable + 3] = char(transparent & 0xFF);
  return out;
}

}  // namespace tinct
