#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace tinct {

struct RecolourOptions {
  std::vector<std::string> swaps;  // FROM:TO, applied in order
  std::vector<std::string> inputs;
  std::string output;  // -o, for a single input
  std::string dir;     // -d, one "<name>.bmp" per input
};

// A colour of the two lists by its index 0-12, its caption or its English key.
std::optional<int> ParseRampColour(std::string_view name);

void AddRecolourCommand(CLI::App& app, RecolourOptions& options);
int RunRecolour(const RecolourOptions& options);

}  // namespace tinct
