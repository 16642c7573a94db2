// BMP load and save of 4096 x 4096 images beside a plain read and write of the same bytes.
// Prints each case's time and the ratio ours / plain.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "image/bitmap.h"
#include "image/stream.h"
#include "timing_reporter.h"

namespace {

namespace fs = std::filesystem;
using tinct::TBitmap;

// An 8-bit sample thus holds 4096 * 4096 = 16,777,216 pixel bytes, a 24-bit one three times that.
constexpr int kSide = 4096;

std::string SampleFile(tinct::TPixelFormat format) {
  const fs::path path =
      fs::temp_directory_path() / ("tinct-bench-" + std::to_string(int(format)) + ".bmp");
  // Each format's sample is written once and kept in the temp folder; an existing file of that
  // name is reused whatever it holds.
  if (!fs::exists(path)) {
    TBitmap b;
    b.SetPixelFormat(format);
    b.SetWidth(kSide);
    b.SetHeight(kSide);
    for (int y = 0; y < kSide; ++y) {
      uint8_t* row = b.ScanLine(y);
      // 4096 bytes a row for pf8bit, 12288 for pf24bit; adding y shifts the pattern per row, e.g.
      // y = 1, i = 37 gives 260, stored as 4.
      const size_t bytes = size_t(kSide) * (format == tinct::pf8bit ? 1 : 3);
      for (size_t i = 0; i < bytes; ++i) row[i] = uint8_t(i * 7 + size_t(y));
    }
    b.SaveToFile(path.string());
  }
  return path.string();
}

std::vector<uint8_t> PlainRead(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "rb");
  std::fseek(f, 0, SEEK_END);
  // ftell at the end gives the size, so one fread fills the buffer; resize(n) trims it if fewer
  // bytes came.
  std::vector<uint8_t> bytes(size_t(std::ftell(f)));
  std::fseek(f, 0, SEEK_SET);
  const size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  bytes.resize(n);
  return bytes;
}

void PlainWrite(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::string OutFile() {
  return (fs::temp_directory_path() / "tinct-bench-out.bmp").string();
}

void BM_Load(benchmark::State& state, tinct::TPixelFormat format) {
  const std::string file = SampleFile(format);
  // A fresh bitmap each round, so allocation is timed with the load as the vector's allocation is
  // in BM_PlainRead.
  for (auto _ : state) {
    TBitmap b;
    b.LoadFromFile(file);
    benchmark::DoNotOptimize(b.Image().pixels.data());
  }
}

void BM_PlainRead(benchmark::State& state, tinct::TPixelFormat format) {
  const std::string file = SampleFile(format);
  for (auto _ : state) benchmark::DoNotOptimize(PlainRead(file).data());
}

void BM_Save(benchmark::State& state, tinct::TPixelFormat format) {
  TBitmap b;
  // Loaded once outside the loop, so only encoding and writing are timed; every round overwrites
  // the same output file.
  b.LoadFromFile(SampleFile(format));
  for (auto _ : state) b.SaveToFile(OutFile());
}

void BM_PlainWrite(benchmark::State& state, tinct::TPixelFormat format) {
  // The plain write gets exactly the sample's bytes, the same amount a save produces from that
  // file.
  const std::vector<uint8_t> bytes = PlainRead(SampleFile(format));
  for (auto _ : state) PlainWrite(OutFile(), bytes);
}

BENCHMARK_CAPTURE(BM_Load, 8bit, tinct::pf8bit)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlainRead, 8bit, tinct::pf8bit)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, 8bit, tinct::pf8bit)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlainWrite, 8bit, tinct::pf8bit)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, 24bit, tinct::pf24bit)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlainRead, 24bit, tinct::pf24bit)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, 24bit, tinct::pf24bit)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlainWrite, 24bit, tinct::pf24bit)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return tinct::bench::RunAndPrintRatios(argc, argv, [](const tinct::bench::TimingReporter& t) {
    std::printf("\nratio ours / plain I/O (goal: within 1.5x)\n");
    // Names follow BENCHMARK_CAPTURE's function/label form, so "BM_Load/8bit" pairs with
    // "BM_PlainRead/8bit"; 1.20x means our load took 1.2 times as long as the plain read.
    for (const std::string depth : {"8bit", "24bit"}) {
      std::printf("  load %-5s %6.2fx\n", depth.c_str(),
                  t.Ratio("BM_Load/" + depth, "BM_PlainRead/" + depth));
      std::printf("  save %-5s %6.2fx\n", depth.c_str(),
                  t.Ratio("BM_Save/" + depth, "BM_PlainWrite/" + depth));
    }
  });
}
