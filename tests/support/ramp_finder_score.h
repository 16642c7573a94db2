#pragma once

#include <algorithm>
#include <vector>

#include "recolour/ramp_finder.h"
#include "tests/support/ramp_sprites.h"

namespace tinct::test {

// The ramps found, each as its colours darkest first.
inline std::vector<std::vector<TColor>> FoundColours(const TFoundRamps& found) {
  std::vector<std::vector<TColor>> ramps;
  for (const TRamp& r : found.layout.Ramps()) {
    std::vector<TColor> colours;
    for (int e : r.entries) {
      const TPaletteEntry& c = found.palette.colours[size_t(e)];
      colours.push_back(MakeColor(c.red, c.green, c.blue));
    }
    ramps.push_back(std::move(colours));
  }
  return ramps;
}

// How many of the sprites' ramps were found exactly (the same colours in the same order), and
// on how many sprites every ramp was.
struct TFinderScore {
  int ramps = 0, exact = 0;
  int sprites = 0, allExact = 0;

  // Counts one sprite; answers whether every ramp was found exactly.
  bool Add(const TRampSprite& sprite, const TFoundRamps& found) {
    const std::vector<std::vector<TColor>> got = FoundColours(found);
    int hits = 0;
    for (const std::vector<TColor>& ramp : sprite.ramps)
      hits += std::find(got.begin(), got.end(), ramp) != got.end() ? 1 : 0;
    ramps += int(sprite.ramps.size());
    exact += hits;
    ++sprites;
    const bool all = hits == int(sprite.ramps.size());
    allExact += all ? 1 : 0;
    return all;
  }
  double RampShare() const { return ramps ? double(exact) / ramps : 0; }
  double SpriteShare() const { return sprites ? double(allExact) / sprites : 0; }
};

}  // namespace tinct::test
