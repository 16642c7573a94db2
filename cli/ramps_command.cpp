/*
 * Implements the ramps subcommand. It loads one image, finds its colour ramps, and prints each
 * ramp's key with its shades as #rrggbb, followed by the colours that no ramp takes. On request it
 * also writes the found palette and the ramp layout to files, so later commands can read them back
 * with --palette and --ramps. Any failure is printed after the input's name, and the command
 * returns 1.
 */
#include "cli/ramps_command.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "cli/open_file.h"
#include "image/exceptions.h"
#include "recolour/ramp_finder.h"
#include "recolour/ramp_table.h"

namespace tinct {

namespace {

// Formats a colour as lower-case #rrggbb. The buffer holds those seven characters and the
// terminating null.
std::string Hex(TColor c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", RedOf(c), GreenOf(c), BlueOf(c));
  return text;
}

// The ramps one a line, KEY and the shades darkest first, then the loose colours.
std::string RampLines(const TFoundRamps& found) {
  std::string text;
  for (const TRamp& r : found.layout.Ramps()) {
    text += r.key;
    for (int e : r.entries) {
      // Entries are indices into the found palette, so each shade is looked up there and not in
      // the image.
      const TPaletteEntry& c = found.palette.colours[size_t(e)];
      text += ' ';
      text += Hex(MakeColor(c.red, c.green, c.blue));
    }
    text += "\n";
  }
  // The loose line is printed even when it is empty, as a bare "loose:".
  text += "loose:";
  for (TColor c : found.loose) text += " " + Hex(c);
  return text + "\n";
}

void WriteText(const std::string& text, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // Closing before the check lets a failure of the final flush show in the stream state as well.
  out.close();
  if (!out) throw Exception(path + ": cannot be written");
}

}  // namespace

void AddRampsCommand(CLI::App& app, RampsOptions& options) {
  auto* cmd = app.add_subcommand(
      "ramps",
      "Print the ramps found in an image, one a line (KEY and its shades, darkest first), then "
      "the colours in no ramp");
  cmd->add_option("INPUT", options.input, "BMP or PNG file")->required();
  cmd->add_option("--palette-out", options.paletteOut,
                  "write the colours the ramps name as a palette (.gpl, .pal, .hex, .act, .png), "
                  "for --palette; a palette image's own palette, whose entries the ramps name");
  cmd->add_option("--ramps-out", options.rampsOut, "write the ramps as a layout file, for --ramps");
  cmd->add_flag("--riff", options.riff, "with --palette-out: a .pal palette as RIFF, not JASC");
}

int RunRamps(const RampsOptions& options) {
  try {
    TLoadedFile input;
    LoadAsOpenCommand(options.input, input);
    // A palette image's ramps name its own entries, so that --ramps reads them back onto it.
    const TFoundRamps found = HasOwnPalette(input)
                                  ? FindRampsOnPalette(input.image, input.AlphaMask())
                                  : FindRamps(input.image, input.AlphaMask());
    // Both files are written before anything is printed, so a write failure reaches the catch
    // below and leaves stdout empty.
    if (!options.paletteOut.empty())
      WritePaletteFile(found.palette, options.paletteOut, options.riff);
    if (!options.rampsOut.empty()) WriteText(FormatRampLayout(found.layout), options.rampsOut);
    std::cout << RampLines(found);
  } catch (const std::exception& e) {
    std::cerr << options.input << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace tinct
