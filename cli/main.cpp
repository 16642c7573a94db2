// tinct-cli: the window's open, recolour and save work for batches of files.
#include <malloc.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <exception>
#include <iostream>

#include "cli/convert_command.h"
#include "cli/info_command.h"
#include "cli/lut_command.h"
#include "cli/palette_command.h"
#include "cli/ramps_command.h"
#include "cli/recolour_command.h"
#include "cli/variants_command.h"
#include "png/image_file.h"

namespace {

int RunCommandLine(int argc, char** argv) {
  // A batch loads and saves one image after another, each with its rows and a deflate state of a
  // few hundred KiB: freed memory is kept for the next image instead of being handed back to the
  // system and faulted in afresh for every file.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  CLI::App app{"Tinct: recolour palette images by swapping colour ramps"};
  app.require_subcommand(1);
  app.set_version_flag("--version", "tinct-cli " TINCT_VERSION);

  tinct::InfoOptions info;
  tinct::AddInfoCommand(app, info);
  tinct::ConvertOptions convert;
  tinct::AddConvertCommand(app, convert);
  tinct::RecolourOptions recolour;
  tinct::AddRecolourCommand(app, recolour);
  tinct::VariantsOptions variants;
  tinct::AddVariantsCommand(app, variants);
  tinct::LutOptions lut;
  tinct::AddLutCommand(app, lut);
  tinct::PaletteOptions palette;
  tinct::AddPaletteCommand(app, palette);
  tinct::RampsOptions ramps;
  tinct::AddRampsCommand(app, ramps);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : 2;  // --help is not a usage error
  }

  tinct::RegisterPngFormat();
  int status = 0;
  if (app.got_subcommand("info")) status = tinct::RunInfo(info);
  if (app.got_subcommand("convert")) status = tinct::RunConvert(convert);
  if (app.got_subcommand("recolour")) status = tinct::RunRecolour(recolour);
  if (app.got_subcommand("variants")) status = tinct::RunVariants(variants);
  if (app.got_subcommand("lut")) status = tinct::RunLut(lut);
  if (app.got_subcommand("palette")) status = tinct::RunPalette(palette);
  if (app.got_subcommand("ramps")) status = tinct::RunRamps(ramps);
  tinct::UnregisterPngFormat();
  // A batch stopped by SIGINT or SIGTERM ends by that signal, so that a script running it
  // stops as well.
  if (status > 128) {
    std::signal(status - 128, SIG_DFL);
    std::raise(status - 128);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // What no command catches (memory running out, say) still ends in a message and a failure
  // rather than an abort.
  try {
    return RunCommandLine(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "tinct-cli: " << e.what() << '\n';
    return 1;
  }
}
