// Prints the ramp finder's figures over generated sprites, for tuning:
//   ramp_finder_figures [FIRST_SEED [COUNT]]
// Each sprite is tried as RGBA and as an indexed copy with its palette shuffled; the seeds of
// sprites with a ramp not found exactly are listed.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "recolour/colour_census.h"
#include "tests/support/ramp_finder_score.h"

namespace {

// Each shade prints as six hex digits followed by its OKLCH lightness, chroma and hue, with the
// hue turned from radians to degrees (h = 1.5708 prints as 90).
void PrintRamp(const char* label, const std::vector<tinct::TColor>& ramp) {
  std::printf("  %s", label);
  for (tinct::TColor c : ramp) {
    const tinct::TOkLch lch = tinct::OkLchFromColor(c);
    std::printf(" %02x%02x%02x(%.2f %.3f %.0f)", tinct::RedOf(c), tinct::GreenOf(c),
                tinct::BlueOf(c), lch.L, lch.C, lch.h * 180 / 3.14159265);
  }
  std::printf("\n");
}

// `show SEED`: one sprite's ramps as drawn and as found, each shade with its OKLCH.
int Show(uint32_t seed) {
  using namespace tinct;
  const test::TRampSprite sprite = test::MakeRampSprite(seed);
  TBitmap image, mask;
  test::RgbaOfSprite(sprite, image, mask);
  // The mask goes to the finder so that hidden pixels do not count as colours.
  const TFoundRamps found = FindRamps(image, &mask);
  std::printf("%dx%d\n", sprite.width, sprite.height);
  for (const auto& ramp : sprite.ramps) PrintRamp("drawn", ramp);
  for (const auto& ramp : test::FoundColours(found)) PrintRamp("found", ramp);
  PrintRamp("loose", found.loose);
  // With SHOW_TOUCHES set in the environment, every pair of touching colours is also listed. Each
  // line gives the pair's shared sides and, for each colour of the pair, the share of that
  // colour's whole border those sides make.
  if (std::getenv("SHOW_TOUCHES")) {
    const TColourCensus census = TakeColourCensus(image, &mask, kMaxFinderColours);
    // border[i] sums the sides of every touch colour i takes part in. For example, a touch of 6
    // sides beside a colour with 24 border sides in all prints 0.25.
    std::vector<int64_t> border(census.colours.size());
    for (const auto& t : census.touches) {
      border[size_t(t.a)] += t.sides;
      border[size_t(t.b)] += t.sides;
    }
    for (const auto& t : census.touches) {
      std::printf("  %06x-%06x %lld (%.2f %.2f)\n", census.colours[size_t(t.a)],
                  census.colours[size_t(t.b)], (long long)t.sides,
                  double(t.sides) / double(border[size_t(t.a)]),
                  double(t.sides) / double(border[size_t(t.b)]));
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tinct;
  // `show SEED` prints one sprite. Otherwise argv[1] and argv[2] are the first seed and the count,
  // 1000 each when absent; text that strtoul cannot read gives 0.
  if (argc > 2 && std::string_view(argv[1]) == "show")
    return Show(uint32_t(std::strtoul(argv[2], nullptr, 10)));
  const uint32_t first = argc > 1 ? uint32_t(std::strtoul(argv[1], nullptr, 10)) : 1000;
  const uint32_t count = argc > 2 ? uint32_t(std::strtoul(argv[2], nullptr, 10)) : 1000;
  test::TFinderScore rgba, indexed;
  for (uint32_t seed = first; seed < first + count; ++seed) {
    const test::TRampSprite sprite = test::MakeRampSprite(seed);
    TBitmap image, mask;
    test::RgbaOfSprite(sprite, image, mask);
    if (!rgba.Add(sprite, FindRamps(image, &mask))) std::printf("missed (RGBA): seed %u\n", seed);
    // The indexed copy overwrites `image` and `mask` in place, so the RGBA pass must run before
    // it.
    test::IndexedOfSprite(sprite, seed, image, mask);
    if (!indexed.Add(sprite, FindRampsOnPalette(image, &mask)))
      std::printf("missed (indexed): seed %u\n", seed);
  }
  // Both scores print the same way, with their shares scaled to percentages.
  for (const auto& [name, s] : {std::pair{"RGBA", &rgba}, std::pair{"indexed", &indexed}}) {
    std::printf(
        "%s: %d of %d ramps exact (%.1f%%); every ramp exact on %d of %d sprites (%.1f%%)\n", name,
        s->exact, s->ramps, 100 * s->RampShare(), s->allExact, s->sprites, 100 * s->SpriteShare());
  }
  return 0;
}
