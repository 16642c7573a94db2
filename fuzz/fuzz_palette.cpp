// Reads arbitrary bytes as a palette file of every kind and as a ramp layout. The first byte picks
// the name the bytes are read under, so that both the content and the name decide the kind. A
// palette that reads is written in every kind and must read back as the same colours, and as a
// GIMP palette with the same alphas, names and comments.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "image/exceptions.h"
#include "palette/palette_file.h"
#include "recolour/ramp_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tinct;
  if (size == 0) return 0;
  static constexpr const char* kNames[] = {"f",     "f.gpl", "f.pal", "f.hex",
                                           "f.act", "f.png", "f.txt"};
  const std::string name = kNames[data[0] % std::size(kNames)];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    const TRampLayout layout = ParseRampLayout(bytes, name);
    const TRampLayout again = ParseRampLayout(FormatRampLayout(layout), name);
    if (again.Count() != layout.Count()) std::abort();
    for (int k = 0; k < layout.Count(); ++k) {
      if (again.Ramp(k).entries != layout.Ramp(k).entries) std::abort();
      if (again.Ramp(k).key != layout.Ramp(k).key) std::abort();
      if (again.Ramp(k).caption != layout.Ramp(k).caption) std::abort();
    }
  } catch (const Exception&) {
  }
  TPaletteFile palette;
  try {
    palette = ReadPaletteBytes(bytes, name);
  } catch (const Exception&) {
    return 0;
  }
  if (palette.colours.empty() || palette.colours.size() > kMaxPaletteColours) std::abort();
  for (PaletteKind kind : {PaletteKind::Gpl, PaletteKind::JascPal, PaletteKind::RiffPal,
                           PaletteKind::Hex, PaletteKind::Act}) {
    const std::string written = PaletteBytes(palette, kind);
    const char* extension[] = {"x.gpl", "x.pal", "x.pal", "x.hex", "x.act"};
    const TPaletteFile back = ReadPaletteBytes(written, extension[int(kind)]);
    if (back.colours != palette.colours) std::abort();
    if (kind != PaletteKind::Gpl) continue;
    // A GIMP palette keeps everything else a palette holds: alphas, names and comments.
    for (size_t i = 0; i < palette.colours.size(); ++i) {
      if (back.Alpha(i) != palette.Alpha(i)) std::abort();
      const bool named = i < palette.colourNames.size() && !palette.colourNames[i].empty();
      if (named && back.colourNames.at(i) != palette.colourNames[i]) std::abort();
    }
    if (!palette.name.empty() && back.name != palette.name) std::abort();
    if (!palette.comments.empty() && back.comments != palette.comments) std::abort();
  }
  return 0;
}
