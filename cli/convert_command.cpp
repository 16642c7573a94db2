/*
 * Registers the convert subcommand and runs it in one of two ways: with -d, as a folder batch
 * through RunFileBatch, or else as one load of INPUT and one save to OUTPUT. The callback refuses
 * a call without -d that does not give exactly two files.
 */
#include "cli/convert_command.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/file_batch.h"
#include "cli/open_file.h"
#include "image/exceptions.h"

namespace tinct {

void AddConvertCommand(CLI::App& app, ConvertOptions& options) {
  auto* cmd =
      app.add_subcommand("convert", "Load an image as the window opens it, save it as PNG or BMP");
  cmd->add_option("FILES", options.files,
                  "INPUT OUTPUT: the file to read and the file to write, PNG when named .png or "
                  ".PNG, else BMP; with -d: the inputs, files or folders")
      ->required();
  AddFolderOutputOptions(*cmd, options.dir, options.format);
  AddPngSaveFlags(*cmd, options.png);
  AddBatchFlags(*cmd, options.batch);
  cmd->footer(kPngOutputHelp);
  cmd->callback([&options] {
    if (options.dir.empty() && options.files.size() != 2)
      throw CLI::ValidationError("give INPUT OUTPUT, or -d DIR and the inputs");
  });
}

int RunConvert(const ConvertOptions& options) {
  if (!options.dir.empty()) {
    // No swaps and default ramp options, so each input is written again without recolouring.
    return RunFileBatch(
        {options.files, options.dir, options.format, {}, {}, options.png, options.batch, {}});
  }

  // A load error is about the input and names it; a save error names the output itself.
  const std::string& name = options.files[0];
  // A non-empty line refuses the pair before anything is loaded or written.
  if (const std::string line = OutputIsInput(name, options.files[1]); !line.empty()) {
    std::cerr << line << "\n";
    return 1;
  }
  TLoadedFile input;
  try {
    LoadAsOpenCommand(name, input);
  } catch (const std::exception& e) {
    std::cerr << name << ": " << WithReason(e) << "\n";
    return 1;
  }
  try {
    // OneOutputPngOptions lets the -j threads, or every usable processor, deflate this one PNG.
    SaveByName(input.image, &input, options.files[1],
               OneOutputPngOptions(options.png, options.batch));
  } catch (const std::exception& e) {
    std::cerr << WithReason(e) << "\n";
    return 1;
  }
  return 0;
}

}  // namespace tinct
