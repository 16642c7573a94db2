#include "cli/lut_command.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "cli/colour_index_map.h"
#include "cli/open_file.h"
#include "cli/palette_lut.h"
#include "cli/recolour_command.h"
#include "image/bitmap.h"
#include "image/exceptions.h"
#include "png/orb_png.h"
#include "recolour/ramp_layout.h"

namespace tinct {

namespace {

// What the table's tEXt comment starts with, followed by the rows' names joined by ", ": a
// viewer that is handed only the two files can still name the rows.
constexpr std::string_view kRowsComment = "Rows: ";

// A row of the layout by its key; one of --swap by its text as given.
std::string RowNames(const LutOptions& options, const TRampLayout& layout) {
  std::string names(kRowsComment);
  auto add = [&](const std::string& name) {
    names += (names.size() > kRowsComment.size() ? ", " : "") + name;
  };
  if (!options.from.empty())
    for (const TRamp& ramp : layout.Ramps()) add(ramp.key);
  for (const std::string& swap : options.swaps) add(swap);
  return names;
}

// The table as 8-bit RGBA: colours on 24 bits, the alphas in the mask (which holds 255 - alpha),
// so that the writer gives colour type 6 whatever the alphas are.
// Writes a graphic set up here (its alpha, greyness, comment) through the writer and the
// options every tinct-cli PNG goes through, as the file a loaded graphic is written back to.
void SaveGraphic(std::unique_ptr<TOrbPNG> png, const std::string& name,
                 const TPngSaveOptions& options) {
  TLoadedFile file;
  file.name = name;
  file.image.Assign(png->ImageBitmap.get());
  file.png = std::move(png);
  SaveByName(file.image, &file, name, options);
}

void SaveLut(const TPaletteLut& lut, const LutOptions& lutOptions, const TRampLayout& layout,
             const std::string& name, const TPngSaveOptions& options) {
  TBitmap colours;
  colours.SetPixelFormat(pf24bit);
  colours.SetWidth(lut.width);
  colours.SetHeight(lut.height);
  TBitmap mask;
  MakeIndexMap(lut.width, lut.height, mask);
  for (int y = 0; y < lut.height; ++y) {
    const uint8_t* in = &lut.rgba[size_t(y) * size_t(lut.width) * 4];
    uint8_t* out = colours.ScanLine(y);
    uint8_t* alpha = mask.ScanLine(y);
    for (int x = 0; x < lut.width; ++x) {
      out[3 * x] = in[4 * x + 2];
      out[3 * x + 1] = in[4 * x + 1];
      out[3 * x + 2] = in[4 * x];
      alpha[x] = uint8_t(255 - in[4 * x + 3]);
    }
  }
  auto png = std::make_unique<TOrbPNG>();
  png->Assign(&colours);
  png->AlphaBitmap->Assign(&mask);
  png->HasAlpha = true;
  png->Gamma = 0;
  png->ModificationTime = {};
  png->Comment = RowNames(lutOptions, layout);
  SaveGraphic(std::move(png), name, options);
}

// The index map as 8-bit grey (colour type 0), or grey with each pixel's alpha (type 4) when the
// sprite's alpha is per pixel.
void SaveIndexMap(const TBitmap& map, const TBitmap* alpha, const std::string& name,
                  const TPngSaveOptions& options) {
  auto png = std::make_unique<TOrbPNG>();
  png->Assign(&map);
  png->Greyscale = true;
  png->HasAlpha = alpha != nullptr;
  if (alpha) png->AlphaBitmap->Assign(alpha);
  png->Gamma = 0;
  png->ModificationTime = {};
  SaveGraphic(std::move(png), name, options);
}

// The table's rows against the layout the input's ramps take: one per colour of the layout for
// --from, then one per --swap. `found` says the layout is the ramps found in the image, whose
// names no command line could check beforehand.
std::vector<RampSwap> LutRows(const LutOptions& options, const TRampLayout& layout, bool found) {
  const auto missing = [&](const std::string& name) {
    const std::string keys = layout.Count() ? layout.KeyList() : "none";
    return found ? Exception("no ramp " + name + " among the ramps found (" + keys + ")")
                 : Exception("not a colour: " + name + " (the layout's colours: " + keys + ")");
  };
  std::vector<RampSwap> rows;
  if (!options.from.empty()) {
    const std::optional<int> from = layout.Find(options.from);
    if (!from) throw missing(options.from);
    for (int k = 0; k < layout.Count(); ++k) rows.push_back({*from, k, std::nullopt});
  }
  for (const std::string& s : options.swaps) {
    const std::optional<RampSwap> swap = ParseSwap(s, layout);
    if (!swap) throw missing(s);
    rows.push_back(*swap);
  }
  return rows;
}

}  // namespace

void AddLutCommand(CLI::App& app, LutOptions& options) {
  auto* cmd = app.add_subcommand(
      "lut",
      "Write the palette after every swap of one colour as a lookup texture (one row per "
      "colour), and the sprite's palette indices as an index map, for shaders that recolour");
  cmd->add_option("--from", options.from,
                  "the colour to replace, named as recolour's --swap: a row for each colour of the "
                  "layout");
  cmd->add_option("--swap", options.swaps,
                  "FROM:TO or FROM:#rrggbb as recolour's --swap: one more row, after the layout's, "
                  "the palette as that swap leaves it; repeat for more")
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  AddRampOptions(*cmd, options.ramps);
  cmd->add_option("INPUT", options.input,
                  "BMP or PNG file; one without a palette of its own needs --palette")
      ->required();
  const auto png = [](const std::string& s) {
    return ImageFormatOf(s) == ImageFormat::Png ? std::string() : "a .png or .PNG file: " + s;
  };
  cmd->add_option("-o,--output", options.output,
                  "the lookup table: 8-bit RGBA PNG, one pixel per palette entry (of --palette's "
                  "for an input without a palette of its own), one row per ramp of the layout")
      ->required()
      ->check(png);
  cmd->add_option("--index", options.index,
                  "the index map: 8-bit grey PNG of the input's size whose pixels are palette "
                  "indices (with each pixel's alpha when the input's alpha is per pixel)")
      ->check(png);
  AddPngSaveFlags(*cmd, options.png);
  cmd->callback([&options] {
    LoadRampOptions(options.ramps);
    if (options.from.empty() && options.swaps.empty())
      throw CLI::ValidationError("give --from COLOUR or --swap FROM:TO");
    // With a layout of the command line's, a name it lacks is a usage error now; without one, a
    // name may be one of the ramps found in an image without a palette, told once it is read.
    const RampOptions& r = options.ramps;
    if (!r.found && (!r.rampsFile.empty() || !r.paletteFile.empty())) {
      if (!options.from.empty()) RequireColour(r.layout, options.from, "--from");
      for (const std::string& s : options.swaps) {
        if (!ParseSwap(s, r.layout)) {
          throw CLI::ValidationError("--swap",
                                     "not a pair of colours FROM:TO or FROM:#rrggbb: " + s);
        }
      }
    }
    if (SameFile(options.input, options.output))
      throw CLI::ValidationError("-o", "the table would replace the input");
    if (options.index.empty()) return;
    if (SameFile(options.input, options.index))
      throw CLI::ValidationError("--index", "the index map would replace the input");
    if (SameFile(options.output, options.index))
      throw CLI::ValidationError("--index", "the index map and the table are one file");
  });
}

int RunLut(const LutOptions& options) {
  const RampOptions& ramps = options.ramps;
  try {
    TLoadedFile input;
    LoadAsOpenCommand(options.input, input);
    const std::optional<TImageRamps> own = ImageRamps(input, ramps);
    if (!own) throw std::runtime_error(kNeedsPalette);
    const TRampLayout& layout = own->layout;
    const std::vector<RampSwap> rows = LutRows(options, layout, own->found);
    const TSpriteAlphas alphas = AlphasOf(input);
    // Everything is worked out before the first file is written, so that a failure writes none.
    TPaletteLut lut;
    TBitmap map;
    if (!HasOwnPalette(input) && (ramps.palette || own->found)) {
      // Read by colour: the map is made even when it is not asked for, as a pixel that is in no
      // entry has no place in the table either. Found ramps name the colours of their own
      // palette: the ramps' shades, then the loose colours.
      std::vector<TPaletteEntry> colours;
      if (own->found) {
        colours.assign(own->table.begin(), own->table.begin() + own->entries);
      } else {
        colours = ramps.palette->colours;
      }
      lut = ColourLutOf(input.image, own->table, int(colours.size()), alphas.key, layout, rows);
      ColourIndexMapOf(input.image, alphas.pixels, colours,
                       own->found ? std::string("the ramps found") : ramps.paletteFile, map);
    } else {
      lut =
          PaletteLutOf(input.image, alphas.entries, own->table, layout, rows, HasOwnPalette(input));
      if (!options.index.empty()) IndexMapOf(input.image, map);
    }
    SaveLut(lut, options, layout, options.output, options.png);
    if (!options.index.empty()) SaveIndexMap(map, alphas.pixels, options.index, options.png);
  } catch (const std::exception& e) {
    std::cerr << options.input << ": " << WithReason(e) << "\n";
    return 1;
  }
  return 0;
}

}  // namespace tinct
