// GIMP palettes: a "GIMP Palette" line, optional Name:, Columns: and Channels: lines, '#'
// comments, then "R G B [name]" a line, or "R G B A [name]" under "Channels: RGBA". Real files
// indent the numbers to line them up, separate them by tabs or spaces, and come from Windows
// with CR LF and sometimes a UTF-8 byte-order mark.
#include <vector>

#include "palette/file_text.h"
#include "palette/palette_formats.h"

namespace tinct {

namespace {

// The text of a header line after its label, without the blanks around it; a stray CR, which
// the writer could not give back, goes with them.
std::string HeaderValue(std::string_view rest) {
  const size_t b = rest.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  return std::string(rest.substr(b, rest.find_last_not_of(" \t\r") - b + 1));
}

bool HasLabel(std::string_view line, std::string_view label) {
  return line.substr(0, label.size()) == label;
}

}  // namespace

TPaletteFile ReadGpl(std::string_view bytes, const std::string& name) {
  TPaletteFile palette;
  bool header = false, rgba = false, named = false;
  ForEachLine(bytes, [&](std::string_view line, int number) {
    if (!header) {
      if (line.substr(0, 12) != "GIMP Palette")
        PaletteError(name, number, "expected 'GIMP Palette'");
      header = true;
      return;
    }
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return;
    line.remove_prefix(start);
    if (line[0] == '#') {
      std::string_view text = line.substr(1);
      while (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      palette.comments.push_back({palette.colours.size(), std::string(text)});
      return;
    }
    if (HasLabel(line, "Name:")) {
      palette.name = HeaderValue(line.substr(5));
      return;
    }
    if (HasLabel(line, "Columns:")) {
      // Only a layout hint: a value that is no count is passed over, as it always was.
      int columns = 0;
      if (ParseDecimal(HeaderValue(line.substr(8)), columns) && columns <= 256)
        palette.columns = columns;
      return;
    }
    if (HasLabel(line, "Channels:")) {
      const std::string channels = HeaderValue(line.substr(9));
      if (channels != "RGB" && channels != "RGBA")
        PaletteError(name, number, "channels '" + channels + "'; expected RGB or RGBA");
      if (!palette.colours.empty()) PaletteError(name, number, "Channels: after the first colour");
      rgba = channels == "RGBA";
      return;
    }
    std::vector<std::string_view> fields;
    ForEachField(line, [&](std::string_view f) { fields.push_back(f); });
    const size_t channels = rgba ? 4 : 3;
    if (fields.size() < channels)
      PaletteError(name, number, rgba ? "expected R G B A [name]" : "expected R G B [name]");
    if (palette.colours.size() == kMaxPaletteColours)
      PaletteError(name, number, "more than 256 colours");
    palette.colours.push_back({ParseChannel(fields[0], name, number),
                               ParseChannel(fields[1], name, number),
                               ParseChannel(fields[2], name, number), 0});
    if (rgba) palette.alphas.push_back(ParseChannel(fields[3], name, number));
    // The name keeps its own spacing: from its first word to the end of the line.
    std::string colourName;
    if (fields.size() > channels)
      colourName = HeaderValue(line.substr(size_t(fields[channels].data() - line.data())));
    named = named || !colourName.empty();
    palette.colourNames.push_back(std::move(colourName));
  });
  if (!header) PaletteError(name, 1, "expected 'GIMP Palette'");
  CheckColourCount(name, palette.colours.size());
  if (!named) palette.colourNames.clear();
  for (size_t i = 0; i < palette.alphas.size() && !palette.transparentIndex; ++i)
    if (palette.alphas[i] == 0) palette.transparentIndex = int(i);
  return palette;
}

std::string WriteGpl(const TPaletteFile& palette) {
  const bool rgba = !palette.alphas.empty() || palette.AnyAlpha();
  std::string text = "GIMP Palette\nName: " + (palette.name.empty() ? "Tinct" : palette.name) +
                     "\nColumns: " + std::to_string(palette.columns ? palette.columns : 16) + "\n";
  if (rgba) text += "Channels: RGBA\n";
  if (palette.comments.empty()) text += "#\n";
  auto commentsBefore = [&, next = size_t(0)](size_t colour) mutable {
    for (; next < palette.comments.size() && palette.comments[next].before <= colour; ++next)
      text += "#" + palette.comments[next].text + "\n";
  };
  char numbers[24];
  for (size_t i = 0; i < palette.colours.size(); ++i) {
    commentsBefore(i);
    const TPaletteEntry& c = palette.colours[i];
    std::snprintf(numbers, sizeof numbers, "%3d %3d %3d", c.red, c.green, c.blue);
    text += numbers;
    if (rgba) {
      std::snprintf(numbers, sizeof numbers, " %3d", palette.Alpha(i));
      text += numbers;
    }
    text += '\t';
    if (i < palette.colourNames.size() && !palette.colourNames[i].empty()) {
      text += palette.colourNames[i];
    } else {
      std::snprintf(numbers, sizeof numbers, "#%02X%02X%02X", c.red, c.green, c.blue);
      text += numbers;
    }
    text += '\n';
  }
  commentsBefore(palette.colours.size());
  return text;
}

}  // namespace tinct
