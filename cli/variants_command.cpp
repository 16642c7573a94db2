#include "cli/variants_command.h"

#include <CLI/CLI.hpp>
#include <array>
#include <filesystem>
#include <iostream>

#include "cli/open_file.h"
#include "cli/recolour_command.h"
#include "cli/variant_sheet.h"
#include "image/bitmap.h"
#include "recolour/ramp.h"

namespace tinct {

namespace {

namespace fs = std::filesystem;

// <stem>-<key>.<ext> in `dir`, in the input's format.
fs::path VariantName(const std::string& input, const std::string& dir, int colour) {
  const fs::path name(input);
  return fs::path(dir) /
         (name.stem().string() + "-" + std::string(kRampColours[size_t(colour)].key) +
          name.extension().string());
}

// The file a name stands for, through links where they can be followed.
fs::path Resolved(const fs::path& name) {
  std::error_code error;
  fs::path path = fs::weakly_canonical(name, error);
  if (error) path = fs::absolute(name, error).lexically_normal();
  return path;
}

// The sheet must not replace the input or one of the variants written beside it.
std::string SheetClash(const VariantsOptions& options, int from) {
  const fs::path sheet = Resolved(options.sheet);
  if (sheet == Resolved(options.input)) return "the sheet would replace the input";
  for (int k = 0; k < kRampCount; ++k) {
    if (k != from && sheet == Resolved(VariantName(options.input, options.dir, k)))
      return "the sheet would replace a variant";
  }
  return {};
}

}  // namespace

void AddVariantsCommand(CLI::App& app, VariantsOptions& options) {
  auto* cmd = app.add_subcommand(
      "variants", "Write the input in every other colour, each as recolour --swap FROM:OTHER does");
  cmd->add_option("--from", options.from, "the colour to replace, named as recolour's --swap")
      ->required()
      ->check([](const std::string& s) {
        return ParseRampColour(s) ? std::string() : "not a colour: " + s;
      });
  cmd->add_option("INPUT", options.input, "BMP or PNG file")->required();
  cmd->add_option("-d,--dir", options.dir, "folder for one <stem>-<key>.<ext> per other colour")
      ->required();
  cmd->add_option("--sheet", options.sheet,
                  "PNG (or BMP) file showing the input and every variant in list order")
      ->check([](const std::string& s) {
        return OpenKindOf(s) != OpenKind::None ? std::string()
                                               : "the sheet is a .png or .bmp file: " + s;
      });
  cmd->add_option("--zoom", options.zoom,
                  "enlargement of the sheet's tiles; default: the least of 1, 2, 4 that makes "
                  "them 64 pixels high")
      ->check(CLI::IsMember({1, 2, 4}));
  cmd->callback([&options] {
    if (options.sheet.empty()) return;
    if (const std::string clash = SheetClash(options, *ParseRampColour(options.from));
        !clash.empty())
      throw CLI::ValidationError("--sheet", clash);
  });
}

int RunVariants(const VariantsOptions& options) {
  const int from = *ParseRampColour(options.from);
  try {
    // Tile k shows colour k: the original in its own colour's place, a variant in every other.
    std::array<TBitmap, kRampCount> tiles;
    TBitmap alphaMask;
    LoadAsOpenCommand(options.input, tiles[size_t(from)], &alphaMask);
    fs::create_directories(options.dir);
    for (int k = 0; k < kRampCount; ++k) {
      if (k == from) continue;
      const RampSwap swap{from, k};
      RecolourFile(options.input, VariantName(options.input, options.dir, k).string(), {&swap, 1},
                   tiles[size_t(k)]);
    }
    if (!options.sheet.empty()) {
      const TBitmap& original = tiles[size_t(from)];
      TBitmap sheet;
      ComposeSheet(tiles, TransparentPixels(original, alphaMask),
                   options.zoom ? options.zoom : SheetZoom(original.Height()), sheet);
      SaveAsSaveCommand(sheet, options.sheet);
    }
  } catch (const std::exception& e) {
    std::cerr << options.input << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace tinct
