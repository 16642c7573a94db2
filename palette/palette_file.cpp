/*
 * Works out which kind a palette file is from its bytes and then its name, and sends reading and
 * writing to the per-kind readers and writers. ReadPaletteFile loads at most kMaxFileBytes and
 * passes them to ReadPaletteBytes, which asks PaletteKindOf and dispatches. WritePaletteFile
 * checks the colour count and takes the kind from the extension through WrittenKindOf. It then
 * either writes a PNG strip or saves what PaletteBytes returns. The per-format readers share
 * PaletteError, CheckColourCount and ParseChannel, so every failure is an Exception whose text
 * begins with the name. Alpha merges per-colour alphas with transparentIndex, and DroppedAlpha
 * uses it to say what a target kind cannot keep.
 */
#include "palette/palette_file.h"

#include <cctype>
#include <fstream>

#include "image/exceptions.h"
#include "image/stream.h"
#include "palette/file_text.h"
#include "palette/palette_formats.h"

namespace tinct {

namespace {

// The lower-case extension with its dot.
std::string ExtensionOf(const std::string& name) {
  // A dot before the last '/' belongs to a directory: "my.dir/pal" gives an empty extension, and
  // "Pal.GPL" gives ".gpl". Only '/' counts as a separator here.
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = name.substr(dot);
  // The cast through uint8_t keeps bytes above 127 non-negative for tolower.
  for (char& c : ext) c = char(std::tolower(uint8_t(c)));
  return ext;
}

std::string_view WithoutBom(std::string_view bytes) {
  // Strips a leading UTF-8 byte order mark; input shorter than three bytes never matches and is
  // returned as it is.
  return bytes.substr(0, 3) == "\xEF\xBB\xBF" ? bytes.substr(3) : bytes;
}

// An image file is read whole; a palette file is a few kilobytes.
constexpr size_t kMaxFileBytes = size_t(64) << 20;

}  // namespace

uint8_t TPaletteFile::Alpha(size_t i) const {
  // Explicit alphas win. Past their end, with transparentIndex 3, Alpha(3) is 0 and Alpha(2) is
  // 255.
  if (i < alphas.size()) return alphas[i];
  return transparentIndex && size_t(*transparentIndex) == i ? 0 : 255;
}

// Stops at the first colour whose Alpha is not 255.
bool TPaletteFile::AnyAlpha() const {
  for (size_t i = 0; i < colours.size(); ++i)
    if (Alpha(i) != 255) return true;
  return false;
}

std::string DroppedAlpha(const TPaletteFile& palette, PaletteKind kind) {
  // An .act keeps one transparent entry: the first wholly transparent one, as its writer picks.
  const int kept = kind == PaletteKind::Act ? palette.transparentIndex.value_or(-1) : -1;
  size_t lost = 0;
  for (size_t i = 0; i < palette.colours.size(); ++i) {
    const uint8_t alpha = palette.Alpha(i);
    // Counts every colour that is not opaque, except the .act's kept entry when it is wholly
    // transparent. With kept 5, Alpha(5) 0 and Alpha(7) 128, lost is 1; if Alpha(5) were 128, it
    // would count too.
    if (alpha != 255 && !(int(i) == kept && alpha == 0)) ++lost;
  }
  // Gpl and Image always give an empty answer here, as does any kind when nothing is lost.
  if (lost == 0 || kind == PaletteKind::Gpl || kind == PaletteKind::Image) return {};
  const std::string what = "the alpha of " + std::to_string(lost) +
                           (lost == 1 ? " colour is" : " colours is") + " dropped; ";
  switch (kind) {
    case PaletteKind::JascPal:
      return what + "a JASC palette holds no alpha";
    case PaletteKind::RiffPal:
      return what + "a RIFF palette holds no alpha";
    case PaletteKind::Hex:
      return what + "a .hex palette holds no alpha";
    // Act is the only listed kind left here; the kept index is shown only when the palette has
    // one.
    default:
      return what + "an .act holds one transparent entry" +
             (kept >= 0 ? " (" + std::to_string(kept) + ")" : std::string());
  }
}

void PaletteError(const std::string& name, const std::string& what) {
  throw Exception(name + ": " + what);
}

// For example "a.pal:3: expected a colour count of 1 to 256".
void PaletteError(const std::string& name, int line, const std::string& what) {
  throw Exception(name + ":" + std::to_string(line) + ": " + what);
}

// 256 colours pass; 0 and 257 fail.
void CheckColourCount(const std::string& name, size_t count) {
  if (count == 0) PaletteError(name, "no colours");
  if (count > kMaxPaletteColours)
    PaletteError(name, std::to_string(count) + " colours; a palette holds at most 256");
}

uint8_t ParseChannel(std::string_view field, const std::string& name, int line) {
  int value = 0;
  // "255" gives 255, while "256" or text ParseDecimal refuses fails, naming the field and the
  // line.
  if (!ParseDecimal(field, value) || value > 255)
    PaletteError(name, line, "'" + std::string(field) + "' is not a value of 0 to 255");
  return uint8_t(value);
}

std::optional<PaletteKind> PaletteKindOf(std::string_view bytes, const std::string& name) {
  const std::string ext = ExtensionOf(name);
  const std::string_view text = WithoutBom(bytes);
  // An .act table has no header of its own, so its colours may spell another kind's signature
  // ("BM", "RIFF" … "PAL "): a file of its sizes under its name is taken at its word.
  const bool actSize = bytes.size() == 768 || bytes.size() == 772;
  // Checked before any signature, because an .act's colour bytes can begin like another kind's
  // header.
  if (actSize && ext == ".act") return PaletteKind::Act;
  // Needs all 12 header bytes, with "PAL " at offset 8.
  if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "PAL ")
    return PaletteKind::RiffPal;
  // The PNG and BMP signatures are matched on the raw bytes, not on the BOM-stripped text.
  if (bytes.substr(0, 8) == "\x89PNG\r\n\x1a\n" || bytes.substr(0, 2) == "BM")
    return PaletteKind::Image;
  // The text signatures use the BOM-stripped view, so a BOM followed by "GIMP Palette" is still
  // Gpl.
  if (text.substr(0, 12) == "GIMP Palette") return PaletteKind::Gpl;
  if (text.substr(0, 8) == "JASC-PAL") return PaletteKind::JascPal;
  // 768 bytes are also 96 lines of RRGGBB with CR LF: the name settled that one above.
  if (LooksLikeHex(bytes)) return PaletteKind::Hex;
  // A file of .act size that nothing above matched is read as Act, whatever its name.
  if (actSize) return PaletteKind::Act;
  if (ext == ".gpl") return PaletteKind::Gpl;
  // A short file starting "RIFF" but failing the 12-byte test above still goes to the RIFF reader,
  // which then reports what is wrong.
  if (ext == ".pal")
    return bytes.substr(0, 4) == "RIFF" ? PaletteKind::RiffPal : PaletteKind::JascPal;
  if (ext == ".hex") return PaletteKind::Hex;
  if (ext == ".act") return PaletteKind::Act;
  if (ext == ".png" || ext == ".bmp") return PaletteKind::Image;
  // For example a ".txt" whose content matches none of the kinds.
  return std::nullopt;
}

TPaletteFile ReadPaletteBytes(std::string_view bytes, const std::string& name) {
  const std::optional<PaletteKind> kind = PaletteKindOf(bytes, name);
  if (!kind)
    PaletteError(name, "not a palette Tinct reads (.gpl, .pal, .hex, .act, or a BMP or PNG image)");
  switch (*kind) {
    case PaletteKind::Gpl:
      return ReadGpl(bytes, name);
    case PaletteKind::JascPal:
      return ReadJascPal(bytes, name);
    case PaletteKind::RiffPal:
      return ReadRiffPal(bytes, name);
    case PaletteKind::Hex:
      return ReadHex(bytes, name);
    case PaletteKind::Act:
      return ReadAct(bytes, name);
    case PaletteKind::Image:
      return ReadImagePalette(bytes, name);
  }
  // Reached only for a value outside the listed kinds; PaletteError never returns, so no return
  // statement is needed.
  PaletteError(name, "unknown kind");
}

TPaletteFile ReadPaletteFile(const std::string& path) {
  // The path is both the name in messages and the source of the extension.
  return ReadPaletteBytes(ReadSmallFile(path, kMaxFileBytes), path);
}

// Goes by extension alone; ".bmp" is read but is not among the kinds written.
std::optional<PaletteKind> WrittenKindOf(const std::string& name, bool riff) {
  const std::string ext = ExtensionOf(name);
  if (ext == ".gpl") return PaletteKind::Gpl;
  if (ext == ".pal") return riff ? PaletteKind::RiffPal : PaletteKind::JascPal;
  if (ext == ".hex") return PaletteKind::Hex;
  if (ext == ".act") return PaletteKind::Act;
  if (ext == ".png") return PaletteKind::Image;
  return std::nullopt;
}

// Image falls through to the throw, because an image palette goes through WritePaletteStrip to a
// path.
std::string PaletteBytes(const TPaletteFile& palette, PaletteKind kind) {
  switch (kind) {
    case PaletteKind::Gpl:
      return WriteGpl(palette);
    case PaletteKind::JascPal:
      return WriteJascPal(palette);
    case PaletteKind::RiffPal:
      return WriteRiffPal(palette);
    case PaletteKind::Hex:
      return WriteHex(palette);
    case PaletteKind::Act:
      return WriteAct(palette);
    case PaletteKind::Image:
      break;
  }
  throw Exception("an image palette is written as a file");
}

void WritePaletteFile(const TPaletteFile& palette, const std::string& path, bool riff) {
  // Checked before anything is opened, so a palette of 0 or more than 256 colours leaves no file
  // behind.
  CheckColourCount(path, palette.colours.size());
  const std::optional<PaletteKind> kind = WrittenKindOf(path, riff);
  if (!kind)
    PaletteError(path, "not a name of a palette Tinct writes (.gpl, .pal, .hex, .act, .png)");
  // A .png is written by WritePaletteStrip, which handles its own file.
  if (*kind == PaletteKind::Image) return WritePaletteStrip(palette, path);
  const std::string bytes = PaletteBytes(palette, *kind);
  // trunc replaces any existing file of that name.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  // Testing the stream after close also catches a failed flush, not only a failed open or write.
  out.close();
  if (!out) {
    const std::string why = WhyNotCreated(path);
    // WhyNotCreated may give an empty reason, and then the message carries none.
    PaletteError(path, why.empty() ? "cannot be written" : "cannot be written: " + why);
  }
}

}  // namespace tinct
