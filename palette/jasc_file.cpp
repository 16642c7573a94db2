// JASC palettes: "JASC-PAL", "0100", the colour count, then "r g b" a line, usually with CR LF.
#include <vector>

#include "palette/file_text.h"
#include "palette/palette_formats.h"

namespace tinct {

TPaletteFile ReadJascPal(std::string_view bytes, const std::string& name) {
  TPaletteFile palette;
  int count = -1;
  int last = 0;
  ForEachLine(bytes, [&](std::string_view line, int number) {
    // The highest line number seen, used by the end-of-file checks after the walk.
    last = number;
    std::vector<std::string_view> fields;
    ForEachField(line, [&](std::string_view f) { fields.push_back(f); });
    if (number == 1) {
      if (fields.size() != 1 || fields[0] != "JASC-PAL")
        PaletteError(name, number, "expected 'JASC-PAL'");
    } else if (number == 2) {
      if (fields.size() != 1 || fields[0] != "0100") PaletteError(name, number, "expected '0100'");
    } else if (number == 3) {
      if (fields.size() != 1 || !ParseDecimal(fields[0], count) || count < 1 ||
          count > int(kMaxPaletteColours))
        PaletteError(name, number, "expected a colour count of 1 to 256");
    } else if (!fields.empty()) {
      if (fields.size() != 3) PaletteError(name, number, "expected r g b");
      // Checked before the push, so the error names the first surplus line: with a count of 2, the
      // third colour line fails here.
      if (palette.colours.size() == size_t(count)) {
        PaletteError(name, number,
                     "more colours than the count of " + std::to_string(count) + " says");
      }
      // The fourth member, the flags byte, is stored as 0.
      palette.colours.push_back({ParseChannel(fields[0], name, number),
                                 ParseChannel(fields[1], name, number),
                                 ParseChannel(fields[2], name, number), 0});
    }
  });
  if (last < 3) PaletteError(name, last + 1, "the file ends before its colour count");
  // Fewer colours than the count fail here and are reported at the file's last line.
  if (palette.colours.size() != size_t(count)) {
    PaletteError(name, last,
                 "the count says " + std::to_string(count) + " colours, the file holds " +
                     std::to_string(palette.colours.size()));
  }
  return palette;
}

std::string WriteJascPal(const TPaletteFile& palette) {
  // Always written with CR LF; the count is the vector's size, and WritePaletteFile checks it
  // against the 1 to 256 range.
  std::string text = "JASC-PAL\r\n0100\r\n" + std::to_string(palette.colours.size()) + "\r\n";
  for (const TPaletteEntry& c : palette.colours) {
    text += std::to_string(c.red) + " " + std::to_string(c.green) + " " + std::to_string(c.blue) +
            "\r\n";
  }
  return text;
}

}  // namespace tinct
