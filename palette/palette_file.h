#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image/color.h"

namespace tinct {

// A comment line of a palette file, the text after its '#', and how many colours lie above it.
struct TPaletteComment {
  size_t before = 0;
  std::string text;
  friend bool operator==(const TPaletteComment&, const TPaletteComment&) = default;
};

// A palette as palette files hold it: up to 256 colours in order (the flags byte unused), and
// what else the file's kind keeps: a name, each colour's name, comments, a column count, each
// colour's alpha, or the one entry drawn transparent.
struct TPaletteFile {
  std::string name;
  std::vector<TPaletteEntry> colours;
  // One a colour (empty for a colour without a name) when the file names its colours, else empty.
  std::vector<std::string> colourNames;
  // One a colour (255 opaque) when the file holds alpha, else empty.
  std::vector<uint8_t> alphas;
  std::vector<TPaletteComment> comments;
  int columns = 0;  // how many columns an editor shows the colours in; 0 when not given
  std::optional<int> transparentIndex;

  // Colour i's alpha: its own, else 0 for the transparent entry and 255 for any other.
  uint8_t Alpha(size_t i) const;
  // Whether any colour is less than opaque.
  bool AnyAlpha() const;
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
// What of the palette's alpha a file of `kind` cannot hold, as a sentence to show the user;
// empty when it holds all of it.
std::string DroppedAlpha(const TPaletteFile& palette, PaletteKind kind);

// A colour written as RRGGBB, with a '#' in front or not, as .hex files and web pages write it;
// nothing for any other text.
std::optional<TPaletteEntry> ParseHexColour(std::string_view text);

}  // namespace tinct
