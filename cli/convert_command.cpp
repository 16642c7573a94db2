#include "cli/convert_command.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/open_file.h"
#include "image/bitmap.h"

namespace tinct {

void AddConvertCommand(CLI::App& app, ConvertOptions& options) {
  auto* cmd = app.add_subcommand("convert", "Load an image as the window opens it, save it as BMP");
  cmd->add_option("INPUT", options.input, "BMP or PNG file")->required();
  cmd->add_option("OUTPUT", options.output, "BMP file to write")->required();
}

int RunConvert(const ConvertOptions& options) {
  try {
    TBitmap image;
    LoadAsOpenCommand(options.input, image);
    SaveAsSaveCommand(image, options.output);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace tinct
