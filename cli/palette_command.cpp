/*
 * Registers the palette subcommand and runs it. A run reads the palette of an image or palette
 * file, writes it in the kind the output's name selects, and warns on stderr when that kind drops
 * alpha. At parse time, an output name of no writable kind is rejected, and the callback rejects
 * --riff unless the output is a .pal. A run returns 1 when it refuses or on any exception, and 0
 * otherwise.
 */
#include "cli/palette_command.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/open_file.h"
#include "image/exceptions.h"
#include "palette/palette_file.h"

namespace tinct {

void AddPaletteCommand(CLI::App& app, PaletteOptions& options) {
  auto* cmd = app.add_subcommand(
      "palette", "Write the palette of an image or palette file as another palette file");
  cmd->add_option("INPUT", options.input,
                  ".gpl, .pal, .hex, .act, or a BMP or PNG image (its palette, else its distinct "
                  "colours in reading order)")
      ->required();
  cmd->add_option("-o,--output", options.output,
                  "file to write: .gpl, .pal (JASC), .hex, .act (772 bytes) or .png (N x 1 strip)")
      ->required()
      ->check([](const std::string& s) {
        // The name is checked as if --riff were off; the callback checks --riff once every option
        // has been parsed.
        return WrittenKindOf(s, false) ? std::string()
                                       : "not a .gpl, .pal, .hex, .act or .png name: " + s;
      });
  cmd->add_flag("--riff", options.riff, "write .pal as a RIFF palette instead of JASC text");
  cmd->callback([&options] {
    // With --riff a .pal name maps to RiffPal; any other extension gives another kind or none, and
    // is refused.
    if (options.riff && WrittenKindOf(options.output, true) != PaletteKind::RiffPal)
      throw CLI::ValidationError("--riff", "writes .pal files only, not " + options.output);
  });
}

int RunPalette(const PaletteOptions& options) {
  // An output that names the input is refused before anything is read or written.
  if (const std::string line = OutputIsInput(options.input, options.output); !line.empty()) {
    std::cerr << line << "\n";
    return 1;
  }
  try {
    const TPaletteFile palette = ReadPaletteFile(options.input);
    WritePaletteFile(palette, options.output, options.riff);
    // Not an error: the colours are all there; the line says what the kind could not keep.
    if (const std::optional<PaletteKind> kind = WrittenKindOf(options.output, options.riff)) {
      // DroppedAlpha is empty when the kind keeps every alpha, and then nothing is printed.
      if (const std::string dropped = DroppedAlpha(palette, *kind); !dropped.empty())
        std::cerr << options.output << ": " << dropped << "\n";
    }
  } catch (const std::exception& e) {
    // The palette library names the file at fault itself.
    std::cerr << WithReason(e) << "\n";
    return 1;
  }
  return 0;
}

}  // namespace tinct
