#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/batch_runner.h"
#include "png/image_file.h"

namespace CLI {
class App;
}

namespace tinct {

class TBitmap;

struct RecolourOptions {
  std::vector<std::string> swaps;  // FROM:TO, applied in order
  std::vector<std::string> inputs;
  std::string output;   // -o, for a single input
  std::string dir;      // -d, one file of the input's name per input
  std::string format;   // --format png|bmp: -d's files in this format; empty: each input's own
  TPngSaveOptions png;  // --stamp-time, --best
  BatchOptions batch;   // with -d: -j, -r, --progress, --quiet
};

// A colour of the two lists by its index 0-12, its caption or its English key.
std::optional<int> ParseRampColour(std::string_view name);

// One pass: the colour to replace and the colour put in its place, as list indices.
struct RampSwap {
  int from = 0;
  int to = 0;
};

// Runs the swaps in order over `input` as convert followed by copy-back would and gives
// `result` the image they leave. `name` is what the progress line on a terminal names; empty,
// none is drawn.
void RunSwaps(const TBitmap& input, std::span<const RampSwap> swaps, const std::string& name,
              TBitmap& result);

// Runs the swaps in order over the loaded file's image as convert followed by copy-back would,
// and writes the result to `output` in `format` as SaveInFormat does; `result` is given the
// image written. `showProgress` draws each pass's numbers on stderr (one file, on a terminal).
void RecolourFile(const TLoadedFile& input, std::span<const RampSwap> swaps,
                  const std::string& output, ImageFormat format, const TPngSaveOptions& options,
                  TBitmap& result, bool showProgress = false);

void AddRecolourCommand(CLI::App& app, RecolourOptions& options);
int RunRecolour(const RecolourOptions& options);

}  // namespace tinct
