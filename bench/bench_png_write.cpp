// PNG encode inside one process: our writer at its defaults beside libpng at its defaults on the
// 2048 x 2048 cases of bench_png, time and bytes. Prints each case's time, then the ratios
// ours / peer of time and of size. bench_png_output compares whole processes, --best too.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "image/bitmap.h"
#include "image/stream.h"
#include "png/orb_png.h"
#include "png_samples.h"
#include "timing_reporter.h"

namespace {

using tinct::bench::Bytes;
using tinct::bench::kCases;
using tinct::bench::SampleFor;

std::map<std::string, size_t> fileBytes;  // by benchmark name, the size of the file it wrote

// A case as each writer takes it: our graphic as our reader left it, and libpng's rows.
struct WriteCase {
  std::unique_ptr<tinct::TOrbPNG> png = std::make_unique<tinct::TOrbPNG>();
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colorType = 0, interlace = 0;
  std::vector<png_color> palette;
  Bytes pixels;  // rows as libpng takes them
  size_t rowBytes = 0;
};

struct MemoryInput {
  const Bytes* data;
  size_t at = 0;
};

WriteCase MakeCase(const Bytes& file) {
  WriteCase c;
  tinct::TBorrowedMemoryStream in(file);
  c.png->LoadFromStream(in);
  c.png->StampTime = false;
  c.png->RowFilter = tinct::rfByImageKind;  // the commands' default, and libpng's

  png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(p);
  MemoryInput input{&file};
  png_set_read_fn(p, &input, [](png_structp ps, png_bytep out, png_size_t n) {
    auto* r = static_cast<MemoryInput*>(png_get_io_ptr(ps));
    std::memcpy(out, r->data->data() + r->at, n);
    r->at += n;
  });
  png_read_info(p, info);
  png_get_IHDR(p, info, &c.width, &c.height, &c.bitDepth, &c.colorType, &c.interlace, nullptr,
               nullptr);
  png_colorp plte = nullptr;
  int entries = 0;
  if (png_get_PLTE(p, info, &plte, &entries)) c.palette.assign(plte, plte + entries);
  png_set_interlace_handling(p);
  png_read_update_info(p, info);
  c.rowBytes = png_get_rowbytes(p, info);
  c.pixels.resize(c.rowBytes * c.height);
  std::vector<png_bytep> rows(c.height);
  for (png_uint_32 y = 0; y < c.height; ++y) rows[y] = c.pixels.data() + c.rowBytes * y;
  png_read_image(p, rows.data());
  png_destroy_read_struct(&p, &info, nullptr);
  return c;
}

const WriteCase& CaseFor(const std::string& name) {
  static std::map<std::string, WriteCase> cases;
  auto it = cases.find(name);
  if (it == cases.end()) it = cases.emplace(name, MakeCase(SampleFor(name).file)).first;
  return it->second;
}

size_t WriteOurs(const WriteCase& c) {
  tinct::TMemoryStream out;
  c.png->SaveToStream(out);
  benchmark::DoNotOptimize(out.Memory());
  return out.Bytes().size();
}

// libpng at its defaults: zlib's default level, Z_FILTERED with the per-row filter choice
// where the standard advises filtering, None for palette images.
size_t WriteLibpng(const WriteCase& c) {
  Bytes out;
  png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(p);
  png_set_write_fn(
      p, &out,
      [](png_structp ps, png_bytep data, png_size_t n) {
        auto* o = static_cast<Bytes*>(png_get_io_ptr(ps));
        o->insert(o->end(), data, data + n);
      },
      [](png_structp) {});
  png_set_IHDR(p, info, c.width, c.height, c.bitDepth, c.colorType, c.interlace,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!c.palette.empty()) png_set_PLTE(p, info, c.palette.data(), int(c.palette.size()));
  png_write_info(p, info);
  std::vector<png_bytep> rows(c.height);
  for (png_uint_32 y = 0; y < c.height; ++y)
    rows[y] = const_cast<png_bytep>(c.pixels.data() + c.rowBytes * y);
  png_write_image(p, rows.data());
  png_write_end(p, info);
  png_destroy_write_struct(&p, &info);
  benchmark::DoNotOptimize(out.data());
  return out.size();
}

using Writer = size_t (*)(const WriteCase&);

// `label` is the benchmark's name, under which the file's size is kept.
void BM_Write(benchmark::State& state, const WriteCase& (*get)(const std::string&),
              std::string name, Writer write, std::string label) {
  const WriteCase& c = get(name);
  size_t bytes = 0;
  for (auto _ : state) bytes = write(c);
  if (bytes == 0) state.SkipWithError("nothing written");
  fileBytes[label] = bytes;
  state.counters["bytes"] = double(bytes);
}

double SizeRatio(const std::string& a, const std::string& b) {
  const size_t x = fileBytes[a], y = fileBytes[b];
  return x && y ? double(x) / double(y) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (const char* c : kCases) {
    for (auto [label, fn] :
         {std::pair{"BM_OursWrite/", &WriteOurs}, std::pair{"BM_LibpngWrite/", &WriteLibpng}})
      benchmark::RegisterBenchmark((label + std::string(c)).c_str(), BM_Write, &CaseFor,
                                   std::string(c), fn, label + std::string(c))
          ->Unit(benchmark::kMillisecond);
  }
  const int result =
      tinct::bench::RunAndPrintRatios(argc, argv, [&](const tinct::bench::TimingReporter& t) {
        std::printf("\nours / libpng at its defaults (goals: time and size at most 1.00)\n");
        std::printf("  %-10s %8s %8s %8s %12s %12s\n", "case", "time", "cpu", "size", "ours bytes",
                    "libpng bytes");
        for (const char* c : kCases) {
          const std::string ours = std::string("BM_OursWrite/") + c;
          const std::string libpng = std::string("BM_LibpngWrite/") + c;
          std::printf("  %-10s %7.2fx %7.2fx %7.3fx %12zu %12zu\n", c, t.Ratio(ours, libpng),
                      t.CpuRatio(ours, libpng), SizeRatio(ours, libpng), fileBytes[ours],
                      fileBytes[libpng]);
        }
      });
  return result;
}
