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

std::string RowNames(const TRampLayout& layout) {
  std::string names(kRowsComment);
  for (const TRamp& ramp : layout.Ramps())
    names += (names.size() > kRowsComment.size() ? ", " : "") + ramp.key;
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

void SaveLut(const TPaletteLut& lut, const TRampLayout& layout, const std::string& name,
             const TPngSaveOptions& options) {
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
  png->Comment = RowNames(layout);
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

}  // namespace

void AddLutCommand(CLI::App& app, LutOptions& options) {
  auto* cmd = app.add_subcommand(
      "lut",
      "Write the palette after every swap of one colour as a lookup texture (one row per "
      "colour), and the sprite's palette indices as an index map, for shaders that recolour");
  cmd->add_option("--from", options.from, "the colour to replace, named as recolour's --swap")
      ->required();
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
    // A name the layout lacks may be one of the ramps found in an image without a palette.
    const RampOptions& r = options.ramps;
    const std::optional<int> named = r.found ? std::nullopt : r.layout.Find(options.from);
    options.fromIndex = named ? *named : -1;
    if (!named && !r.found && (!r.rampsFile.empty() || !r.paletteFile.empty()))
      RequireColour(options.ramps.layout, options.from, "--from");
    const auto input = ResolvedPath(options.input);
    const auto output = ResolvedPath(options.output);
    if (output == input) throw CLI::ValidationError("-o", "the table would replace the input");
    if (options.index.empty()) return;
    const auto index = ResolvedPath(options.index);
    if (index == input)
      throw CLI::ValidationError("--index", "the index map would replace the input");
    if (index == output)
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
    int from = options.fromIndex;
    if (own->found || from < 0) {
      const std::optional<int> named = layout.Find(options.from);
      if (!named && own->found) {
        throw Exception("no ramp " + options.from + " among the ramps found (" +
                        (layout.Count() ? layout.KeyList() : "none") + ")");
      }
      if (!named) {
        throw Exception("not a colour: " + options.from +
                        " (the layout's colours: " + layout.KeyList() + ")");
      }
      from = *named;
    }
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
      lut = ColourLutOf(input.image, own->table, int(colours.size()), alphas.key, layout, from);
      ColourIndexMapOf(input.image, alphas.pixels, colours,
                       own->found ? std::string("the ramps found") : ramps.paletteFile, map);
    } else {
      lut = PaletteLutOf(input.image, alphas.entries, own->table, layout, from);
      if (!options.index.empty()) IndexMapOf(input.image, map);
    }
    SaveLut(lut, layout, options.output, options.png);
    if (!options.index.empty()) SaveIndexMap(map, alphas.pixels, options.index, options.png);
  } catch (const std::exception& e) {
    std::cerr << options.input << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace tinct
