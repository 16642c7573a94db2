#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image/color.h"

namespace tinct {

// A palette as palette files hold it: up to 256 colours in order (the flags byte unused), a
// name where the format keeps one, and the entry drawn transparent where it keeps that.
struct TPaletteFile {
  std::string name;
  std::vector<TPaletteEntry> colours;
  std::optional<int> transparentIndex;
};

inline constexpr size_t kMaxPaletteColours = 256;

enum class PaletteKind { Gpl, JascPal, RiffPal, Hex, Act, Image };

// Reads a palette file, or the palette of an image: GIMP .gpl, JASC and RIFF .pal, .hex (one
// RRGGBB a line), Adobe .act, or a BMP or PNG image (its palette when it has one, else its
// distinct colours in reading order). The kind is told by the bytes first and the name second.
// Every failure is one Exception whose text begins with the file's name (and the line, for text
// formats): never a shortened palette.
TPaletteFile ReadPaletteFile(const std::string& path);
// The same over bytes in memory; `name` is the file's name in messages and for its extension.
TPaletteFile ReadPaletteBytes(std::string_view bytes, const std::string& name);
// Which kind the bytes are, by content and then by name; nothing when neither tells.
std::optional<PaletteKind> PaletteKindOf(std::string_view bytes, const std::string& name);

// The kind a name's extension writes: .gpl, .pal (JASC, or RIFF with `riff`), .hex, .act (772
// bytes: with the colour count and transparent index) and .png (an N x 1 palette strip).
std::optional<PaletteKind> WrittenKindOf(const std::string& name, bool riff);
// Writes the palette in the kind its name picks; fails with an Exception naming the file.
void WritePaletteFile(const TPaletteFile& palette, const std::string& path, bool riff = false);
// The bytes of a palette in a file kind other than Image.
std::string PaletteBytes(const TPaletteFile& palette, PaletteKind kind);

// A colour written as RRGGBB, with a '#' in front or not, as .hex files and web pages write it;
// nothing for any other text.
std::optional<TPaletteEntry> ParseHexColour(std::string_view text);

}  // namespace tinct
