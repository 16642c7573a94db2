#include "cli/variants_command.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <vector>

#include "cli/open_file.h"
#include "cli/recolour_command.h"
#include "cli/variant_sheet.h"
#include "image/bitmap.h"

namespace tinct {

namespace {

namespace fs = std::filesystem;

// <stem>-<key>.<ext> in `dir`, in the input's format.
fs::path VariantName(const VariantsOptions& options, int colour) {
  const fs::path name(options.input);
  return fs::path(options.dir) /
         (name.stem().string() + "-" + options.ramps.layout.Ramp(colour).key +
          name.extension().string());
}

// The sheet must not replace the input or one of the variants written beside it.
std::string SheetClash(const VariantsOptions& options) {
  const fs::path sheet = ResolvedPath(options.sheet);
  if (sheet == ResolvedPath(options.input)) return "the sheet would replace the input";
  for (int k = 0; k < options.ramps.layout.Count(); ++k) {
    if (k != options.fromIndex && sheet == ResolvedPath(VariantName(options, k)))
      return "the sheet would replace a variant";
  }
  return {};
}

}  // namespace

void AddVariantsCommand(CLI::App& app, VariantsOptions& options) {
  auto* cmd = app.add_subcommand(
      "variants", "Write the input in every other colour, each as recolour --swap FROM:OTHER does");
  cmd->add_option("--from", options.from, "the colour to replace, named as recolour's --swap")
      ->required();
  AddRampOptions(*cmd, options.ramps);
  cmd->add_option("INPUT", options.input, "BMP or PNG file")->required();
  cmd->add_option("-d,--dir", options.dir, "folder for one <stem>-<key>.<ext> per other colour")
      ->required();
  cmd->add_option("--sheet", options.sheet,
                  "PNG (or BMP) file showing the input and every variant in list order")
      ->check([](const std::string& s) {
        return ImageFormatOf(s) != ImageFormat::None ? std::string()
                                                     : "the sheet is a .png or .bmp file: " + s;
      });
  cmd->add_option("--zoom", options.zoom,
                  "enlargement of the sheet's tiles; default: the least of 1, 2, 4 that makes "
                  "them 64 pixels high")
      ->check(CLI::IsMember({1, 2, 4}));
  AddPngSaveFlags(*cmd, options.png);
  cmd->callback([&options] {
    LoadRampOptions(options.ramps);
    options.fromIndex = RequireColour(options.ramps.layout, options.from, "--from");
    if (options.sheet.empty()) return;
    if (const std::string clash = SheetClash(options); !clash.empty())
      throw CLI::ValidationError("--sheet", clash);
  });
}

int RunVariants(const VariantsOptions& options) {
  const int from = options.fromIndex;
  const int count = options.ramps.layout.Count();
  try {
    // Tile k shows colour k: the original in its own colour's place, a variant in every other.
    std::vector<TBitmap> tiles(static_cast<size_t>(count));
    TLoadedFile input;
    LoadAsOpenCommand(options.input, input);
    tiles[size_t(from)].Assign(&input.image);
    fs::create_directories(options.dir);
    std::string report;  // every variant finds the same pixels: one line says it for all
    for (int k = 0; k < count; ++k) {
      if (k == from) continue;
      const RampSwap swap{from, k};
      const RecolourReport r =
          RecolourFile(input, {&swap, 1}, options.ramps, VariantName(options, k).string(),
                       options.png, tiles[size_t(k)]);
      report = ReportLine(options.input, r, options.ramps.layout);
    }
    if (!report.empty()) std::cerr << report << "\n";
    if (!options.sheet.empty()) {
      const TBitmap& original = tiles[size_t(from)];
      const TBitmap noMask;
      TBitmap sheet;
      ComposeSheet(tiles,
                   TransparentPixels(original, input.AlphaMask() ? *input.AlphaMask() : noMask),
                   options.zoom ? options.zoom : SheetZoom(original.Height()), sheet);
      SaveByName(sheet, nullptr, options.sheet, options.png);
    }
  } catch (const std::exception& e) {
    std::cerr << options.input << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace tinct
