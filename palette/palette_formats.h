#pragma once

// The readers and writers of each kind; palette_file.cpp chooses among them.
#include <string>
#include <string_view>

#include "palette/palette_file.h"

namespace tinct {

TPaletteFile ReadGpl(std::string_view bytes, const std::string& name);
std::string WriteGpl(const TPaletteFile& palette);

TPaletteFile ReadJascPal(std::string_view bytes, const std::string& name);
std::string WriteJascPal(const TPaletteFile& palette);

TPaletteFile ReadRiffPal(std::string_view bytes, const std::string& name);
std::string WriteRiffPal(const TPaletteFile& palette);

TPaletteFile ReadHex(std::string_view bytes, const std::string& name);
std::string WriteHex(const TPaletteFile& palette);
// Whether every line is blank or one RRGGBB, '#' allowed in front.
bool LooksLikeHex(std::string_view bytes);

TPaletteFile ReadAct(std::string_view bytes, const std::string& name);
std::string WriteAct(const TPaletteFile& palette);

TPaletteFile ReadImagePalette(std::string_view bytes, const std::string& name);
void WritePaletteStrip(const TPaletteFile& palette, const std::string& path);

// Shared checks: messages "name: what" and "name:line: what".
[[noreturn]] void PaletteError(const std::string& name, const std::string& what);
[[noreturn]] void PaletteError(const std::string& name, int line, const std::string& what);
// Fails when a palette holds no colours or more than 256.
void CheckColourCount(const std::string& name, size_t count);
// A channel value 0-255 in decimal; fails naming the line otherwise.
uint8_t ParseChannel(std::string_view field, const std::string& name, int line);

}  // namespace tinct
