// The recolouring pass on 2048 x 2048 sprite sheets beside a plain 256-entry table remap of the
// same 8-bit pixels, and an RGBA sheet swapped through a palette file's colours beside the
// cheapest remap of 32-bit pixels: as 32-bit pixels with their alpha in the fourth byte, and as
// the PNG reader holds it, 24-bit colour with the alpha apart. The host asks for a real dispatch
// every 10 ms, as the window does.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "image/bitmap.h"
#include "image/palette.h"
#include "recolour/recolour_pass.h"
#include "timing_reporter.h"

namespace {

using namespace tinct;

constexpr int kSide = 2048;

std::vector<TPaletteEntry> Palette() {
  std::vector<TPaletteEntry> p(256);
  for (int j = 0; j < 256; ++j) p[size_t(j)] = {uint8_t(j), uint8_t(j * 3), uint8_t(255 - j), 0};
  return p;
}

// A sheet whose pixels run over every palette entry, a third of them in the source ramp; 32-bit
// pixels carry an alpha of every value in their fourth byte.
void MakeSheet(TBitmap& b, TPixelFormat format) {
  const std::vector<TPaletteEntry> palette = Palette();
  b.SetPixelFormat(format);
  b.SetWidth(kSide);
  b.SetHeight(kSide);
  if (format == pf8bit) b.SetPalette(CreatePalette(palette));
  for (int y = 0; y < kSide; ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < kSide; ++x) {
      const int entry = (x + y) % 3 == 0 ? RampEntry(0, (x ^ y) % 13) : (x * 7 + y) & 0xFF;
      const TPaletteEntry& e = palette[size_t(entry)];
      if (format == pf8bit) {
        row[x] = uint8_t(entry);
      } else if (format == pf24bit) {
        row[3 * x] = e.blue;
        row[3 * x + 1] = e.green;
        row[3 * x + 2] = e.red;
      } else {
        row[4 * x] = e.blue;
        row[4 * x + 1] = e.green;
        row[4 * x + 2] = e.red;
        row[4 * x + 3] = uint8_t(x * 13 + y);
      }
    }
  }
}

class BenchHost : public TCustomRecolourHost {
 public:
  int SourceColour() override { return 0; }
  int TargetColour() override { return 4; }
  bool DispatchDue() override {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(10)) return false;
    last_ = now;
    return true;
  }
  void PassCompleted(const TBitmap& b) override { result.Assign(&b); }
  TBitmap result;

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// An RGBA sheet swapped through the palette file's colours in the table: 32-bit pixels, or the
// colour part as the PNG reader holds it (24-bit rows; the alpha lies in a mask of its own that a
// swap never reads).
void BM_PassRgba(benchmark::State& state, TPixelFormat format) {
  TBitmap sheet;
  MakeSheet(sheet, format);
  BenchHost host;
  TPaletteTable table{};
  const std::vector<TPaletteEntry> palette = Palette();
  std::copy(palette.begin(), palette.end(), table.begin());
  TRecolourPass pass(host, table);
  pass.SetSnapshot(false);
  for (auto _ : state) {
    pass.Run(sheet);
    benchmark::DoNotOptimize(host.result.Image().pixels.data());
  }
}

// The least a per-pixel swap of RGBA pixels can cost: a copy of the pixels, each 32-bit pixel
// replaced through a 256-entry table indexed by its low byte.
void BM_PlainRemap32(benchmark::State& state) {
  std::vector<uint32_t> src(size_t(kSide) * kSide);
  for (size_t i = 0; i < src.size(); ++i) src[i] = uint32_t(i * 2654435761u);
  std::array<uint32_t, 256> map;
  for (uint32_t i = 0; i < 256; ++i) map[i] = i * 0x01010101u;
  for (auto _ : state) {
    std::vector<uint32_t> out(src);
    for (uint32_t& v : out) v = map[v & 0xFF];
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_Pass(benchmark::State& state, TPixelFormat format) {
  TBitmap sheet;
  MakeSheet(sheet, format);
  BenchHost host;
  TPaletteTable table{};
  TRecolourPass pass(host, table);
  for (auto _ : state) {
    pass.Run(sheet);
    benchmark::DoNotOptimize(host.result.Image().pixels.data());
  }
}

// What the pass must come close to: one copy of the pixels and one table look-up per pixel.
void BM_PlainRemap(benchmark::State& state) {
  TBitmap sheet;
  MakeSheet(sheet, pf8bit);
  std::array<uint8_t, 256> map;
  for (int i = 0; i < 256; ++i) map[size_t(i)] = uint8_t(255 - i);
  const TPixelBytes& src = sheet.Image().pixels;
  for (auto _ : state) {
    TPixelBytes out(src);
    for (uint8_t& v : out) v = map[v];
    benchmark::DoNotOptimize(out.data());
  }
}

BENCHMARK_CAPTURE(BM_Pass, 8bit, pf8bit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRemap)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pass, 24bit, pf24bit)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PassRgba, 32bit, pf32bit)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PassRgba, png, pf24bit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRemap32)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return tinct::bench::RunAndPrintRatios(argc, argv, [](const tinct::bench::TimingReporter& t) {
    std::printf("\nratio pass / plain 8-bit table remap\n");
    for (auto [name, goal] : {std::pair{"BM_Pass/8bit", 2.0}, std::pair{"BM_Pass/24bit", 5.0}})
      std::printf("  %-14s %6.2fx (goal: within %.0fx)\n", name, t.Ratio(name, "BM_PlainRemap"),
                  goal);
    std::printf("ratio RGBA swap through a palette file / plain 32-bit table remap\n");
    for (const char* name : {"BM_PassRgba/32bit", "BM_PassRgba/png"})
      std::printf("  %-18s %6.2fx (goal: within 1.5x)\n", name, t.Ratio(name, "BM_PlainRemap32"));
  });
}
