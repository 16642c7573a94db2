/*
 * Implements the recolour subcommand. Each --swap FROM:TO is resolved against a ramp layout and
 * run in order as a recolouring pass, each pass taking the previous pass's output, and the result
 * is saved. CliHost stands in for the host a pass expects: it supplies the swap's colours and
 * draws a throttled progress line. Swaps are resolved in the command callback when the layout is
 * known, or per image against the ramps found in it. RecolourFile handles both cases, and the
 * RecolourReport it fills is turned by ReportLine into a one-line summary on stderr.
 */
#include "cli/recolour_command.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <filesystem>
#include <iostream>

#include "cli/file_batch.h"
#include "cli/open_file.h"
#include "image/bitmap.h"
#include "image/exceptions.h"
#include "palette/palette_file.h"
#include "recolour/recolour_pass.h"

namespace tinct {

namespace {

namespace fs = std::filesystem;

// Stands where the window stands for the pass: fixed selections, no stop label to click, and
// the progress label as a line on stderr when someone is watching it.
class CliHost : public TCustomRecolourHost {
 public:
  CliHost(std::string name, bool showProgress)
      : name_(std::move(name)), showProgress_(showProgress) {}
  // "\r\033[K" returns to the start of the line and clears it. The progress line is erased only if
  // one was drawn, so any report line that follows starts on a clean line.
  ~CliHost() override {
    if (drawn_) std::cerr << "\r\033[K" << std::flush;
  }

  // RunSwaps sets these before each pass. The pass reads its colours through the three overrides
  // below.
  RampSwap swap;
  std::string step;  // "i/n" of the swaps
  TBitmap result;

  int SourceColour() override { return swap.from; }
  int TargetColour() override { return swap.to; }
  std::optional<TColor> OtherColour() override { return swap.colour; }
  // Returns true at most once per 100 ms of steady-clock time, and never when progress is off.
  bool DispatchDue() override {
    if (!showProgress_) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(100)) return false;
    last_ = now;
    return true;
  }
  void ProcessMessages() override {
    // The bar's own numbers: the label is first set only once a pixel is finished.
    std::cerr << "\r\033[K" << name_ << ": swap " << step << ", " << ProgressPosition() << "/"
              << ProgressMaximum() << std::flush;
    // Recorded so that the destructor knows to clear the line.
    drawn_ = true;
  }
  // The pass hands its output over here, and RunSwaps copies it back as the next pass's input.
  void PassCompleted(const TBitmap& bitmap) override { result.Assign(&bitmap); }

 private:
  std::string name_;
  bool showProgress_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point last_{};
};

// The colour of a swap's #rrggbb; the hash tells it from a key.
std::optional<TColor> SwapColour(std::string_view text) {
  // A leading '#' is required, so a key or caption is never read as a colour.
  if (text.empty() || text.front() != '#') return std::nullopt;
  const std::optional<TPaletteEntry> c = ParseHexColour(text);
  if (!c) return std::nullopt;
  return MakeColor(c->red, c->green, c->blue);
}

}  // namespace

// A caption may hold ':' itself, so every colon is tried in turn.
std::optional<RampSwap> ParseSwap(const std::string& text, const TRampLayout& layout) {
  // Each colon is tried as the split point in turn. For "a:b:red", FROM "a" with TO "b:red" is
  // tried first, then FROM "a:b" with TO "red"; the first split where both sides resolve wins.
  for (size_t colon = text.find(':'); colon != std::string::npos;
       colon = text.find(':', colon + 1)) {
    const auto from = layout.Find(std::string_view(text).substr(0, colon));
    if (!from) continue;
    const std::string_view rest = std::string_view(text).substr(colon + 1);
    // A TO that names a ramp takes priority over a #rrggbb colour. A colour target keeps FROM as
    // both indices and carries the colour instead.
    if (const auto to = layout.Find(rest)) return RampSwap{*from, *to, std::nullopt};
    if (const auto colour = SwapColour(rest)) return RampSwap{*from, *from, colour};
  }
  return std::nullopt;
}

RecolourReport RunSwaps(const TBitmap& input, std::span<const RampSwap> swaps,
                        const TPaletteTable& table, const TRampLayout& layout, bool ownPalette,
                        const std::string& name, TBitmap& result, TShadeMaps* maps,
                        const TBitmap* hidden) {
  RecolourReport report;
  // Starts true and is cleared by the first pass that writes. With no swaps, or only idle ones, it
  // stays true.
  report.unchanged = true;
  TBitmap image;
  image.Assign(&input);
  TPaletteTable colours = table;  // the pass holds its table as one it may fill
  // Progress is drawn only when a name is given and stderr is a terminal.
  CliHost host(name, !name.empty() && ::isatty(STDERR_FILENO) == 1);
  TRecolourPass pass(host, colours, &layout);
  pass.SetSnapshot(false);  // the table already holds the ramps' colours
  pass.SetOwnPalette(ownPalette);
  if (maps) pass.ShareShadeMaps(*maps);
  pass.SetHiddenPixels(hidden);
  for (size_t i = 0; i < swaps.size(); ++i) {
    // A ramp swapped onto itself with no colour would change nothing, so the swap is recorded as
    // idle and not run.
    if (swaps[i].from == swaps[i].to && !swaps[i].colour) {
      report.idle.push_back(swaps[i].from);
      continue;
    }
    host.swap = swaps[i];
    host.step = std::to_string(i + 1) + "/" + std::to_string(swaps.size());
    // Each pass reads the image the previous pass left, so a later swap sees the pixels an earlier
    // one changed.
    pass.Run(image);
    image.Assign(&host.result);
    // A pass that wrote nothing has its FROM listed in unshown, and the report names it as a ramp
    // no pixel shows.
    if (pass.Wrote()) {
      report.unchanged = false;
    } else {
      report.unshown.push_back(swaps[i].from);
    }
  }
  result.Assign(&image);
  return report;
}

std::vector<RampSwap> ResolveSwaps(std::span<const std::string> names, const TRampLayout& layout) {
  std::vector<RampSwap> swaps;
  for (const std::string& name : names) {
    const std::optional<RampSwap> swap = ParseSwap(name, layout);
    // Stops at the first name that does not parse, so the names after it are not checked.
    if (!swap) {
      throw Exception("not a pair of colours FROM:TO: " + name + " (the colours: " +
                      (layout.Count()
                           ? "0-" + std::to_string(layout.Count() - 1) + ", " + layout.KeyList()
                           : "none") +
                      ")");
    }
    swaps.push_back(*swap);
  }
  return swaps;
}

RecolourReport RecolourFile(const TLoadedFile& input, std::span<const RampSwap> swaps,
                            std::span<const std::string> names, const RampOptions& ramps,
                            const std::string& output, ImageFormat format,
                            const TPngSaveOptions& options, TBitmap& result, bool showProgress,
                            TShadeMaps* maps) {
  std::optional<TImageRamps> own;
  // The ramps are worked out only when some swap is asked for. A plain format conversion never
  // needs them.
  if (!swaps.empty() || !names.empty()) own = ImageRamps(input, ramps);
  return RecolourFile(input, own ? &*own : nullptr, swaps, names, output, format, options, result,
                      showProgress, maps);
}

RecolourReport RecolourFile(const TLoadedFile& input, const TImageRamps* own,
                            std::span<const RampSwap> swaps, std::span<const std::string> names,
                            const std::string& output, ImageFormat format,
                            const TPngSaveOptions& options, TBitmap& result, bool showProgress,
                            TShadeMaps* maps) {
  RecolourReport report;
  TBitmap image;
  if (swaps.empty() && names.empty()) {
    image.Assign(&input.image);  // a copy in another format: no ramp is asked for
  } else if (own) {
    std::vector<RampSwap> resolved;
    // Found ramps differ from image to image, so the written names are resolved here against this
    // image's layout and replace any swaps resolved earlier. Names this layout lacks are skipped
    // and listed as missing instead of failing the file.
    if (own->found) {
      for (const std::string& name : names) {
        if (const std::optional<RampSwap> swap = ParseSwap(name, own->layout)) {
          resolved.push_back(*swap);
        } else {
          report.missing.push_back(name);
        }
      }
      swaps = resolved;
    } else if (swaps.empty()) {
      resolved = ResolveSwaps(names, own->layout);
      swaps = resolved;
    }
    // RunSwaps returns a fresh report, so the missing names are set aside here and put back after
    // it.
    const std::vector<std::string> missing = std::move(report.missing);
    report =
        RunSwaps(input.image, swaps, own->table, own->layout, HasOwnPalette(input),
                 showProgress ? input.name : std::string(), image, maps, PixelAlphaMask(input));
    // Stored so that ReportLine names ramps by this image's keys and not by the command's layout.
    if (own->found) report.found = own->layout;
    report.missing = missing;
  } else {
    // Without ramps the file is still written, unchanged, and flagged so that ReportLine can say
    // why.
    report.needsPalette = true;
    report.unchanged = true;
    image.Assign(&input.image);
  }
  // Every branch saves the file, whether recoloured or not.
  SaveInFormat(image, &input, output, format, options);
  result.Assign(&image);
  return report;
}

std::string ReportLine(const std::string& name, const RecolourReport& report,
                       const TRampLayout& layout) {
  if (report.needsPalette) return name + ": " + kNeedsPalette + "; written unchanged";
  // The report's indices belong to the found layout when there is one.
  const TRampLayout& named = report.found ? *report.found : layout;
  std::string line;
  const auto add = [&line](const std::string& part) { line += (line.empty() ? "" : "; ") + part; };
  for (size_t i = 0; i < report.idle.size(); ++i) {
    const std::string& key = named.Ramp(report.idle[i]).key;
    const std::string said = "the swap " + key + ":" + key + " changes nothing";
    // Several idle swaps of the same ramp produce one sentence.
    if (line.find(said) == std::string::npos) add(said);
  }
  if (!report.missing.empty()) {
    std::string skipped;
    for (const std::string& swap : report.missing) skipped += (skipped.empty() ? "" : ", ") + swap;
    add("no ramps for " + skipped + " among those found (" +
        (named.Count() ? named.KeyList() : "none") + ")");
  }
  std::string ramps;
  for (size_t i = 0; i < report.unshown.size(); ++i) {
    const std::string& key = named.Ramp(report.unshown[i]).key;
    // Each key is named once, and the last index is joined with " or ". For example, unshown red,
    // grey, blue gives "red, grey or blue".
    if (ramps.find(key) != std::string::npos) continue;
    ramps += (ramps.empty() ? "" : i + 1 == report.unshown.size() ? " or " : ", ") + key;
  }
  if (!ramps.empty()) add("no pixel shows the " + ramps + " ramp");
  // When there is nothing to say, an empty string tells the caller to print no line.
  if (line.empty()) return {};
  // "written unchanged" is added only when no swap wrote a pixel.
  return name + ": " + line + (report.unchanged ? "; written unchanged" : "");
}

void AddRecolourCommand(CLI::App& app, RecolourOptions& options) {
  auto* cmd = app.add_subcommand(
      "recolour", "Swap colour ramps as the window's convert and copy-back do, save as PNG or BMP");
  // Each --swap takes exactly one value and may be repeated. TakeAll keeps every occurrence in
  // order.
  cmd->add_option("--swap", options.swaps,
                  "FROM:TO, each an index, a caption or a key of the layout (built in: 0-12, " +
                      TRampLayout::BuiltIn().KeyList() +
                      "), or TO a colour #rrggbb that FROM's ramp is rebuilt on; repeat to chain "
                      "swaps")
      ->required()
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  AddRampOptions(*cmd, options.ramps);
  cmd->add_option("INPUT", options.inputs, "BMP or PNG files; with -d also folders")->required();
  auto* out = cmd->add_option("-o,--output", options.output,
                              "file to write (one input): PNG when named .png or .PNG, else BMP");
  // -o cannot be combined with the folder output options.
  out->excludes(AddFolderOutputOptions(*cmd, options.dir, options.format));
  AddPngSaveFlags(*cmd, options.png);
  AddBatchFlags(*cmd, options.batch);
  cmd->footer(kPngOutputHelp);
  cmd->callback([&options] {
    // Exactly one of -o and -d must be given.
    if (options.output.empty() == options.dir.empty())
      throw CLI::ValidationError("give -o OUTPUT or -d DIR");
    if (!options.output.empty() && options.inputs.size() != 1)
      throw CLI::ValidationError("-o takes one input; use -d DIR for several");
    LoadRampOptions(options.ramps);
    options.resolved.clear();
    // Names of ramps found in the images wait for the images; a name the layout lacks may be
    // one of them unless a layout or palette file says which ramps there are.
    const RampOptions& r = options.ramps;
    // Names may still match ramps found in the images when the layout is to be found, or when
    // neither a layout file nor a palette file was given.
    const bool mayFind = r.found || (r.rampsFile.empty() && r.paletteFile.empty());
    for (const std::string& s : options.swaps) {
      // Only the colon is checked here, because whether the two sides name colours may depend on
      // the image.
      if (s.find(':') == std::string::npos)
        throw CLI::ValidationError("--swap", "not a pair of colours FROM:TO: " + s);
    }
    // With found ramps, every name waits for each image, so resolved stays empty.
    if (r.found) return;
    for (const std::string& s : options.swaps) {
      const auto swap = ParseSwap(s, options.ramps.layout);
      // When finding is possible, one unresolved name sends every name to per-image resolution.
      // Emptying resolved keeps the swaps together instead of leaving them half resolved.
      if (!swap && mayFind) {
        options.resolved.clear();
        return;
      }
      if (!swap) {
        throw CLI::ValidationError("--swap", "not a pair of colours FROM:TO or FROM:#rrggbb: " + s +
                                                 " (the layout's colours: 0-" +
                                                 std::to_string(options.ramps.layout.Count() - 1) +
                                                 ", " + options.ramps.layout.KeyList() + ")");
      }
      options.resolved.push_back(*swap);
    }
  });
}

int RunRecolour(const RecolourOptions& options) {
  if (!options.dir.empty()) {
    // Folders go to the batch runner, which receives both the written swaps and the resolved ones.
    return RunFileBatch({options.inputs, options.dir, options.format, options.resolved,
                         options.swaps, options.png, options.batch, options.ramps});
  }

  const std::string& input = options.inputs.front();
  // A non-empty line from OutputIsInput stops the run before anything is loaded.
  if (const std::string line = OutputIsInput(input, options.output); !line.empty()) {
    std::cerr << line << "\n";
    return 1;
  }
  try {
    TLoadedFile loaded;
    LoadAsOpenCommand(input, loaded);
    TBitmap result;
    const RecolourReport report =
        RecolourFile(loaded, options.resolved, options.swaps, options.ramps, options.output,
                     ImageFormatOf(options.output), OneOutputPngOptions(options.png, options.batch),
                     result, ::isatty(STDERR_FILENO) == 1);
    // The report line is printed only when it has something to say, and the return value stays 0
    // either way.
    if (const std::string line = ReportLine(input, report, options.ramps.layout); !line.empty())
      std::cerr << line << "\n";
  } catch (const std::exception& e) {
    std::cerr << input << ": " << WithReason(e) << "\n";
    return 1;
  }
  return 0;
}

}  // namespace tinct
