#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace tinct {

class TBitmap;

struct RecolourOptions {
  std::vector<std::string> swaps;  // FROM:TO, applied in order
  std::vector<std::string> inputs;
  std::string output;  // -o, for a single input
  std::string dir;     // -d, one "<name>.bmp" per input
};

// A colour of the two lists by its index 0-12, its caption or its English key.
std::optional<int> ParseRampColour(std::string_view name);

// One pass: the colour to replace and the colour put in its place, as list indices.
struct RampSwap {
  int from = 0;
  int to = 0;
};

// Loads `input` as the open command does, runs the swaps in order as convert followed by
// copy-back would, and writes the result to `output` as the save command does; `result` is
// given the image written.
void RecolourFile(const std::string& input, const std::string& output,
                  std::span<const RampSwap> swaps, TBitmap& result);

void AddRecolourCommand(CLI::App& app, RecolourOptions& options);
int RunRecolour(const RecolourOptions& options);

}  // namespace tinct
