#include "cli/recolour_command.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <filesystem>
#include <iostream>

#include "cli/file_batch.h"
#include "cli/open_file.h"
#include "image/bitmap.h"
#include "recolour/ramp.h"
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
  ~CliHost() override {
    if (drawn_) std::cerr << "\r\033[K" << std::flush;
  }

  RampSwap swap;
  std::string step;  // "i/n" of the swaps
  TBitmap result;

  int SourceColour() override { return swap.from; }
  int TargetColour() override { return swap.to; }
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
    drawn_ = true;
  }
  void PassCompleted(const TBitmap& bitmap) override { result.Assign(&bitmap); }

 private:
  std::string name_;
  bool showProgress_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point last_{};
};

std::optional<RampSwap> ParseSwap(const std::string& text) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return std::nullopt;
  auto from = ParseRampColour(std::string_view(text).substr(0, colon));
  auto to = ParseRampColour(std::string_view(text).substr(colon + 1));
  if (!from || !to) return std::nullopt;
  return RampSwap{*from, *to};
}

}  // namespace

void RunSwaps(const TBitmap& input, std::span<const RampSwap> swaps, const std::string& name,
              TBitmap& result) {
  TBitmap image;
  image.Assign(&input);
  TPaletteTable table{};  // as the window holds it at start-up
  CliHost host(name, !name.empty() && ::isatty(STDERR_FILENO) == 1);
  TRecolourPass pass(host, table);
  for (size_t i = 0; i < swaps.size(); ++i) {
    host.swap = swaps[i];
    host.step = std::to_string(i + 1) + "/" + std::to_string(swaps.size());
    pass.Run(image);
    image.Assign(&host.result);
  }
  result.Assign(&image);
}

void RecolourFile(const TLoadedFile& input, std::span<const RampSwap> swaps,
                  const std::string& output, ImageFormat format, const TPngSaveOptions& options,
                  TBitmap& result, bool showProgress) {
  TBitmap image;
  RunSwaps(input.image, swaps, showProgress ? input.name : std::string(), image);
  SaveInFormat(image, &input, output, format, options);
  result.Assign(&image);
}

std::optional<int> ParseRampColour(std::string_view name) {
  if (!name.empty() && name.size() <= 2 &&
      name.find_first_not_of("0123456789") == std::string_view::npos) {
    const int k = std::stoi(std::string(name));
    if (k < kRampCount) return k;
    return std::nullopt;
  }
  for (int k = 0; k < kRampCount; ++k) {
    if (name == kRampColours[size_t(k)].caption || name == kRampColours[size_t(k)].key) return k;
  }
  return std::nullopt;
}

void AddRecolourCommand(CLI::App& app, RecolourOptions& options) {
  std::string keys;
  for (const TRampColour& c : kRampColours) keys += (keys.empty() ? "" : ", ") + std::string(c.key);
  auto* cmd = app.add_subcommand(
      "recolour", "Swap colour ramps as the window's convert and copy-back do, save as PNG or BMP");
  cmd->add_option(
         "--swap", options.swaps,
         "FROM:TO, each an index 0-12, a caption or one of: " + keys + "; repeat to chain swaps")
      ->required()
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->check([](const std::string& s) {
        return ParseSwap(s) ? std::string() : "not a pair of colours FROM:TO: " + s;
      });
  cmd->add_option("INPUT", options.inputs, "BMP or PNG files; with -d also folders")->required();
  auto* out = cmd->add_option("-o,--output", options.output,
                              "file to write (one input): PNG when named .png or .PNG, else BMP");
  out->excludes(AddFolderOutputOptions(*cmd, options.dir, options.format));
  AddPngSaveFlags(*cmd, options.png);
  AddBatchFlags(*cmd, options.batch);
  cmd->footer(kPngOutputHelp);
  cmd->callback([&options] {
    if (options.output.empty() == options.dir.empty())
      throw CLI::ValidationError("give -o OUTPUT or -d DIR");
    if (!options.output.empty() && options.inputs.size() != 1)
      throw CLI::ValidationError("-o takes one input; use -d DIR for several");
  });
}

int RunRecolour(const RecolourOptions& options) {
  std::vector<RampSwap> swaps;
  for (const std::string& s : options.swaps) swaps.push_back(*ParseSwap(s));
  if (!options.dir.empty())
    return RunFileBatch({options.inputs, options.dir, options.format, std::move(swaps), options.png,
                         options.batch});

  const std::string& input = options.inputs.front();
  try {
    TLoadedFile loaded;
    LoadAsOpenCommand(input, loaded);
    TBitmap result;
    RecolourFile(loaded, swaps, options.output, ImageFormatOf(options.output), options.png, result,
                 ::isatty(STDERR_FILENO) == 1);
  } catch (const std::exception& e) {
    std::cerr << input << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace tinct
