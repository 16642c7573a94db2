#include "cli/variants_command.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <vector>

#include "cli/folder_walk.h"
#include "cli/open_file.h"
#include "cli/output_claims.h"
#include "cli/recolour_command.h"
#include "cli/variant_sheet.h"
#include "image/bitmap.h"
#include "image/exceptions.h"
#include "recolour/shade_map.h"

namespace tinct {

namespace {

namespace fs = std::filesystem;

// <stem>-<key>.<ext> in `dir`, below the input's subfolders when it comes from a folder.
fs::path VariantName(std::string_view outputName, const VariantsOptions& options,
                     const TRampLayout& layout, int colour) {
  const fs::path name(outputName);
  return fs::path(options.dir) / name.parent_path() /
         (name.stem().string() + "-" + layout.Ramp(colour).key + name.extension().string());
}

// The sheet must not replace the input or one of the variants written beside it.
std::string SheetClash(const VariantsOptions& options) {
  const std::string& input = options.inputs.front();
  const fs::path sheet = ResolvedPath(options.sheet);
  if (SameFile(input, options.sheet)) return "the sheet would replace the input";
  const std::string name = fs::path(input).filename().string();
  for (int k = 0; k < options.ramps.layout.Count(); ++k) {
    if (k != options.fromIndex &&
        sheet == ResolvedPath(VariantName(name, options, options.ramps.layout, k)))
      return "the sheet would replace a variant";
  }
  return {};
}

// What one job keeps from one input to the next.
struct TVariantsJob {
  TLoadedFile input;
  std::vector<uint8_t> bytes;  // the file as read
  std::vector<TBitmap> tiles;  // tile k shows colour k
  TShadeMaps maps;             // inputs of one palette share them
  fs::path madeFolder;         // the output folder made last
};

// Writes the input's variants, and the sheet when one is asked for. Returns the report line:
// every variant finds the same pixels, so one line says it for all.
std::string WriteVariants(const VariantsOptions& options, const TBatchInput& input,
                          TVariantsJob& job, TJobReport& loadReport) {
  if (const std::string note = LoadAsOpenCommand(input.path, input.kind, job.input, job.bytes);
      !note.empty())
    loadReport.Warning(note);
  // An image swapped through its found ramps has its variants in those.
  const std::optional<TImageRamps> own = ImageRamps(job.input, options.ramps);
  const TRampLayout& layout = own && own->found ? own->layout : options.ramps.layout;
  int from = options.fromIndex;
  if (own && own->found) {
    const std::optional<int> named = layout.Find(options.from);
    if (!named) {
      throw Exception("no ramp " + options.from + " among the ramps found (" +
                      (layout.Count() ? layout.KeyList() : "none") + ")");
    }
    from = *named;
  } else if (from < 0) {
    throw Exception("not a colour: " + options.from +
                    " (the layout's colours: " + layout.KeyList() + ")");
  }
  const int count = layout.Count();
  if (job.tiles.size() != size_t(count))
    job.tiles = std::vector<TBitmap>(size_t(count));  // no copy of a bitmap
  job.tiles[size_t(from)].Assign(&job.input.image);
  std::string report;
  for (int k = 0; k < count; ++k) {
    if (k == from) continue;
    const fs::path name = VariantName(input.OutputName(), options, layout, k);
    if (name.parent_path() != job.madeFolder) {
      fs::create_directories(name.parent_path());
      job.madeFolder = name.parent_path();
    }
    const RampSwap swap{from, k, std::nullopt};
    const std::string byIndex = std::to_string(from) + ":" + std::to_string(k);
    const RecolourReport r =
        RecolourFile(job.input, own ? &*own : nullptr, {&swap, 1}, {&byIndex, 1}, name.string(),
                     input.kind, options.png, job.tiles[size_t(k)], false, &job.maps);
    report = ReportLine(input.path, r, layout);
  }
  if (options.sheet.empty()) return report;
  const TBitmap& original = job.tiles[size_t(from)];
  const TBitmap noMask;
  TBitmap sheet;
  ComposeSheet(job.tiles,
               TransparentPixels(original, job.input.AlphaMask() ? *job.input.AlphaMask() : noMask),
               options.zoom ? options.zoom : SheetZoom(original.Height()), sheet);
  SaveByName(sheet, nullptr, options.sheet, options.png);
  return report;
}

}  // namespace

void AddVariantsCommand(CLI::App& app, VariantsOptions& options) {
  auto* cmd = app.add_subcommand(
      "variants", "Write the input in every other colour, each as recolour --swap FROM:OTHER does");
  cmd->add_option("--from", options.from, "the colour to replace, named as recolour's --swap")
      ->required();
  AddRampOptions(*cmd, options.ramps);
  cmd->add_option("INPUT", options.inputs, "BMP or PNG files or folders")->required();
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
  AddBatchFlags(*cmd, options.batch);
  cmd->callback([&options] {
    LoadRampOptions(options.ramps);
    // A name the layout lacks may be one of the ramps found in an image without a palette.
    const RampOptions& r = options.ramps;
    const bool mayFind = r.found || (r.rampsFile.empty() && r.paletteFile.empty());
    const std::optional<int> named = r.found ? std::nullopt : r.layout.Find(options.from);
    options.fromIndex = named ? *named : -1;
    if (!named && !mayFind) RequireColour(options.ramps.layout, options.from, "--from");
    if (options.sheet.empty()) return;
    if (options.inputs.size() != 1 || fs::is_directory(options.inputs.front()))
      throw CLI::ValidationError("--sheet", "takes one input file");
    if (const std::string clash = named ? SheetClash(options) : std::string(); !clash.empty())
      throw CLI::ValidationError("--sheet", clash);
  });
}

int RunVariants(const VariantsOptions& options) {
  const int from = options.fromIndex;
  const int count = options.ramps.layout.Count();
  const TBatchInputs inputs = CheckedInputs(
      options.inputs, options.batch, options.dir,
      [&](const TBatchInput& input, std::vector<std::string>& names) {
        // The names of found ramps are known once the image is read.
        for (int k = 0; from >= 0 && !options.ramps.found && k < count; ++k) {
          if (k != from)
            names.push_back(VariantName(input.OutputName(), options, options.ramps.layout, k));
        }
      });

  std::vector<TVariantsJob> jobs(BatchWorkers(options.batch, inputs.files.size()));
  return RunInputBatch(
      inputs, options.batch, [&](const TBatchInput& input, unsigned worker, TJobReport& report) {
        if (const std::string line = WriteVariants(options, input, jobs[worker], report);
            !line.empty())
          report.Warning(line);
      });
}

}  // namespace tinct
