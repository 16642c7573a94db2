// The ramp finder's share of a recolour through found ramps: a 256 x 256 sprite (the example
// mage tiled, on a background colour of its own) read from PNG, its ramps found, one found ramp
// swapped to another and the result written as PNG, beside finding the ramps alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "cli/recolour_command.h"
#include "image/bitmap.h"
#include "image/pixel_rows.h"
#include "png/image_file.h"
#include "recolour/ramp_finder.h"

namespace {

namespace fs = std::filesystem;
using namespace tinct;

const fs::path& SpritePath() {
  static const fs::path path = [] {
    RegisterPngFormat();
    TLoadedFile mage;
    LoadByName(TINCT_EXAMPLES_DIR "/mage.png", mage);
    const TBitmap* mask = mage.AlphaMask();
    TBitmap sprite;
    sprite.SetPixelFormat(pf24bit);
    sprite.SetWidth(256);
    sprite.SetHeight(256);
    const TBitmapImage& from = mage.image.Image();
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 256; ++x) {
        const int mx = x % from.width, my = y % from.height;
        const bool hidden = mask && mask->Image().Row(my)[mx] == 255;
        WritePixel(sprite.MutableImage(), x, y, hidden ? 0x203040 : ReadPixel(from, mx, my));
      }
    }
    const fs::path out = fs::temp_directory_path() / "tinct-bench-found-ramps.png";
    SaveByName(sprite, nullptr, out.string(), {});
    return out;
  }();
  return path;
}

void BM_FindRamps256(benchmark::State& state) {
  TLoadedFile sprite;
  LoadByName(SpritePath().string(), sprite);
  for (auto _ : state) benchmark::DoNotOptimize(FindRamps(sprite.image).layout.Count());
}
BENCHMARK(BM_FindRamps256)->Unit(benchmark::kMillisecond);

// What tinct-cli recolour --swap purple:skin IN -o OUT does once its arguments are read.
void BM_RecolourFoundRamps256(benchmark::State& state) {
  const fs::path out = fs::temp_directory_path() / "tinct-bench-found-ramps-out.png";
  const std::string swap = "purple:skin";
  for (auto _ : state) {
    TLoadedFile sprite;
    LoadByName(SpritePath().string(), sprite);
    TBitmap result;
    const RecolourReport r = RecolourFile(sprite, {}, {&swap, 1}, RampOptions{}, out.string(),
                                          ImageFormat::Png, {}, result);
    if (!r.missing.empty() || r.unchanged) state.SkipWithError("the swap found no ramps");
  }
}
BENCHMARK(BM_RecolourFoundRamps256)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
