// .hex palettes: one RRGGBB a line, '#' in front or not, as palette sites hand them out.
#include "palette/file_text.h"
#include "palette/palette_file.h"
#include "palette/palette_formats.h"

namespace tinct {

namespace {

// Either case is taken; -1 marks any other character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only spaces and tabs go; ForEachLine has already dropped a trailing CR.
std::string_view Trimmed(std::string_view line) {
  const size_t b = line.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  return line.substr(b, line.find_last_not_of(" \t") - b + 1);
}

}  // namespace

// An optional '#' and then exactly six digits: "#FF8000" gives 255, 128, 0, while the shorthand
// "F80" is refused.
std::optional<TPaletteEntry> ParseHexColour(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6) return std::nullopt;
  uint8_t channel[3];
  for (int i = 0; i < 3; ++i) {
    const int hi = HexDigit(text[2 * size_t(i)]), lo = HexDigit(text[2 * size_t(i) + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    channel[i] = uint8_t(hi * 16 + lo);
  }
  return TPaletteEntry{channel[0], channel[1], channel[2], 0};
}

// Blank lines are passed over. The answer is true only when at least one line holds a colour and
// every non-blank line parses; lines after the first failure are not parsed.
bool LooksLikeHex(std::string_view bytes) {
  bool any = false, all = true;
  ForEachLine(bytes, [&](std::string_view line, int) {
    const std::string_view t = Trimmed(line);
    if (t.empty() || !all) return;
    all = ParseHexColour(t).has_value();
    any = true;
  });
  return any && all;
}

TPaletteFile ReadHex(std::string_view bytes, const std::string& name) {
  TPaletteFile palette;
  // Line numbers count blank lines too, so an error names the file's own line.
  ForEachLine(bytes, [&](std::string_view line, int number) {
    const std::string_view t = Trimmed(line);
    if (t.empty()) return;
    const std::optional<TPaletteEntry> c = ParseHexColour(t);
    if (!c) PaletteError(name, number, "expected RRGGBB");
    // Checked before the push, so the 257th colour is refused.
    if (palette.colours.size() == kMaxPaletteColours)
      PaletteError(name, number, "more than 256 colours");
    palette.colours.push_back(*c);
  });
  CheckColourCount(name, palette.colours.size());
  return palette;
}

std::string WriteHex(const TPaletteFile& palette) {
  std::string text;
  char line[8];
  for (const TPaletteEntry& c : palette.colours) {
    // Lowercase and without '#'; the 8-byte buffer fits six digits, the newline and the
    // terminator.
    std::snprintf(line, sizeof line, "%02x%02x%02x\n", c.red, c.green, c.blue);
    text += line;
  }
  return text;
}

}  // namespace tinct
