// GIMP palettes: a "GIMP Palette" line, optional Name: and Columns: lines, '#' comments, then
// "R G B [name]" a line. Real files indent the numbers to line them up, separate them by tabs or
// spaces, and come from Windows with CR LF and sometimes a UTF-8 byte-order mark.
#include <vector>

#include "palette/file_text.h"
#include "palette/palette_formats.h"

namespace tinct {

TPaletteFile ReadGpl(std::string_view bytes, const std::string& name) {
  TPaletteFile palette;
  bool header = false;
  ForEachLine(bytes, [&](std::string_view line, int number) {
    if (!header) {
      if (line.substr(0, 12) != "GIMP Palette")
        PaletteError(name, number, "expected 'GIMP Palette'");
      header = true;
      return;
    }
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos || line[start] == '#') return;
    if (line.substr(start, 5) == "Name:") {
      const std::string_view rest = line.substr(start + 5);
      const size_t b = rest.find_first_not_of(" \t");
      palette.name = b == std::string_view::npos ? "" : std::string(rest.substr(b));
      return;
    }
    if (line.substr(start, 8) == "Columns:") return;
    std::vector<std::string_view> fields;
    ForEachField(line, [&](std::string_view f) { fields.push_back(f); });
    if (fields.size() < 3) PaletteError(name, number, "expected R G B [name]");
    if (palette.colours.size() == kMaxPaletteColours)
      PaletteError(name, number, "more than 256 colours");
    palette.colours.push_back({ParseChannel(fields[0], name, number),
                               ParseChannel(fields[1], name, number),
                               ParseChannel(fields[2], name, number), 0});
  });
  if (!header) PaletteError(name, 1, "expected 'GIMP Palette'");
  CheckColourCount(name, palette.colours.size());
  return palette;
}

std::string WriteGpl(const TPaletteFile& palette) {
  std::string text = "GIMP Palette\nName: " + (palette.name.empty() ? "Tinct" : palette.name) +
                     "\nColumns: 16\n#\n";
  char line[32];
  for (const TPaletteEntry& c : palette.colours) {
    std::snprintf(line, sizeof line, "%3d %3d %3d\t#%02X%02X%02X\n", c.red, c.green, c.blue, c.red,
                  c.green, c.blue);
    text += line;
  }
  return text;
}

}  // namespace tinct
