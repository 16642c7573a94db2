#include "cli/convert_command.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/open_file.h"

namespace tinct {

void AddConvertCommand(CLI::App& app, ConvertOptions& options) {
  auto* cmd =
      app.add_subcommand("convert", "Load an image as the window opens it, save it as PNG or BMP");
  cmd->add_option("INPUT", options.input, "BMP or PNG file")->required();
  cmd->add_option("OUTPUT", options.output, "file to write: PNG when named .png or .PNG, else BMP")
      ->required();
  AddPngSaveFlags(*cmd, options.png);
  cmd->footer(kPngOutputHelp);
}

int RunConvert(const ConvertOptions& options) {
  // A load error is about the input and names it; a save error names the output itself.
  TLoadedFile input;
  try {
    LoadAsOpenCommand(options.input, input);
  } catch (const std::exception& e) {
    std::cerr << options.input << ": " << e.what() << "\n";
    return 1;
  }
  try {
    SaveByName(input.image, &input, options.output, options.png);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace tinct
