// PNG decode of 2048 x 2048 images and of a 64 x 64 palette sprite by our reader, libpng, libspng
// and stb_image, each into its natural output, beside a bare zlib inflate of the same image data
// (the floor). Prints each case's time and the ratios ours / peer and ours / floor, then the heap
// each decoder takes at its peak beyond the output it leaves.
#include <benchmark/benchmark.h>
#include <png.h>
#include <spng.h>
#include <zlib.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <malloc.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "image/stream.h"
#include "png/orb_png.h"
#include "png_samples.h"
#include "timing_reporter.h"

// Every heap block is counted, so that the peak a decode reaches above what it started with can
// be read off afterwards. One thread only.
namespace heap {
long long live = 0;
long long peak = 0;
// Counts a block just handed out and hands it on.
void* Counted(void* p) {
  if (p) {
    live += (long long)malloc_usable_size(p);
    if (live > peak) peak = live;
  }
  return p;
}
}  // namespace heap

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t n) {
  return heap::Counted(__libc_malloc(n));
}
void* calloc(size_t count, size_t n) {
  return heap::Counted(__libc_calloc(count, n));
}
void* realloc(void* old, size_t n) {
  const long long before = old ? (long long)malloc_usable_size(old) : 0;
  void* p = __libc_realloc(old, n);
  if (p || n == 0) heap::live -= before;
  return heap::Counted(p);
}
void* memalign(size_t alignment, size_t n) {
  return heap::Counted(__libc_memalign(alignment, n));
}
void* aligned_alloc(size_t alignment, size_t n) {
  return memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n) {
  void* p = memalign(alignment, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void free(void* p) {
  if (p) heap::live -= (long long)malloc_usable_size(p);
  __libc_free(p);
}
}

namespace {

using tinct::bench::Bytes;
using tinct::bench::kReadCases;
using tinct::bench::Sample;
using tinct::bench::SampleFor;

// What the last decode left as its output, in bytes.
size_t outputBytes = 0;
// Each decoder into its natural output, once.
void DecodeOurs(const Sample& s) {
  tinct::TOrbPNG png;
  tinct::TBorrowedMemoryStream in(s.file);
  png.LoadFromStream(in);
  benchmark::DoNotOptimize(png.ImageBitmap->Image().pixels.data());
  // What the decode leaves: the bitmap and, for an alpha channel, its mask.
  outputBytes = png.ImageBitmap->Image().pixels.size() +
                (png.AlphaBitmap ? png.AlphaBitmap->Image().pixels.size() : 0);
}

struct MemoryReader {
  const Bytes* data;
  size_t at = 0;
};

void DecodeLibpng(const Sample& s) {
  png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(p);
  MemoryReader reader{&s.file};
  png_set_read_fn(p, &reader, [](png_structp ps, png_bytep out, png_size_t n) {
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(ps));
    std::memcpy(out, r->data->data() + r->at, n);
    r->at += n;
  });
  png_read_info(p, info);
  png_set_interlace_handling(p);
  png_read_update_info(p, info);
  const size_t rowBytes = png_get_rowbytes(p, info);
  Bytes image(rowBytes * size_t(s.side));
  std::vector<png_bytep> rows(size_t(s.side));
  for (int y = 0; y < s.side; ++y) rows[size_t(y)] = image.data() + rowBytes * size_t(y);
  png_read_image(p, rows.data());
  png_read_end(p, nullptr);
  png_destroy_read_struct(&p, &info, nullptr);
  benchmark::DoNotOptimize(image.data());
  outputBytes = image.size();
}

void DecodeSpng(const Sample& s) {
  spng_ctx* ctx = spng_ctx_new(0);
  spng_set_png_buffer(ctx, s.file.data(), s.file.size());
  size_t size = 0;
  spng_decoded_image_size(ctx, SPNG_FMT_PNG, &size);
  Bytes image(size);
  spng_decode_image(ctx, image.data(), size, SPNG_FMT_PNG, 0);
  spng_ctx_free(ctx);
  benchmark::DoNotOptimize(image.data());
  outputBytes = image.size();
}

void DecodeStb(const Sample& s) {
  int w, h, n;
  stbi_uc* image = stbi_load_from_memory(s.file.data(), int(s.file.size()), &w, &h, &n, 0);
  benchmark::DoNotOptimize(image);
  stbi_image_free(image);
  outputBytes = size_t(w) * size_t(h) * size_t(n);
}

void DecodeInflate(const Sample& s) {
  static Bytes out;
  out.resize(s.rawSize);
  uLongf size = uLongf(out.size());
  uncompress(out.data(), &size, s.idat.data(), uLong(s.idat.size()));
  benchmark::DoNotOptimize(out.data());
}

// The same inflate a row at a time, as a PNG reader that unfilters each row as it comes must
// call it: the floor for such a reader.
void DecodeInflateRows(const Sample& s) {
  static Bytes row;
  z_stream z{};
  inflateInit(&z);
  z.next_in = const_cast<Bytef*>(s.idat.data());
  z.avail_in = uInt(s.idat.size());
  for (const uInt bytes : s.rowBytes) {
    row.resize(bytes);
    z.next_out = row.data();
    z.avail_out = bytes;
    while (z.avail_out > 0 && inflate(&z, Z_NO_FLUSH) == Z_OK) {
    }
    benchmark::DoNotOptimize(row.data());
  }
  inflateEnd(&z);
}

using Decoder = void (*)(const Sample&);

void BM_Decode(benchmark::State& state, std::string name, Decoder decode) {
  const Sample& s = SampleFor(name);
  for (auto _ : state) decode(s);
}

// The heap a decode takes at its peak beyond what it leaves as its output, in KiB.
double PeakOverOutputKiB(const Sample& s, Decoder decode) {
  heap::peak = heap::live;
  const long long before = heap::live;
  decode(s);
  return double(heap::peak - before - (long long)outputBytes) / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  const std::pair<const char*, Decoder> decoders[] = {{"BM_Ours/", &DecodeOurs},
                                                      {"BM_Libpng/", &DecodeLibpng},
                                                      {"BM_Spng/", &DecodeSpng},
                                                      {"BM_Stb/", &DecodeStb}};
  for (const char* c : kReadCases) {
    const benchmark::TimeUnit unit =
        SampleFor(c).side < 256 ? benchmark::kMicrosecond : benchmark::kMillisecond;
    for (auto [label, fn] : decoders)
      benchmark::RegisterBenchmark((label + std::string(c)).c_str(), BM_Decode, std::string(c), fn)
          ->Unit(unit);
    benchmark::RegisterBenchmark(("BM_Inflate/" + std::string(c)).c_str(), BM_Decode,
                                 std::string(c), &DecodeInflate)
        ->Unit(unit);
    benchmark::RegisterBenchmark(("BM_InflateRows/" + std::string(c)).c_str(), BM_Decode,
                                 std::string(c), &DecodeInflateRows)
        ->Unit(unit);
  }
  return tinct::bench::RunAndPrintRatios(argc, argv, [&](const tinct::bench::TimingReporter& t) {
    std::printf(
        "\nratio ours / other (goals: at most 0.85 against libpng, spng and stb, at most 1.10 of "
        "inflate by rows)\n");
    std::printf("  %-10s %8s %8s %8s %8s %8s   %s\n", "case", "libpng", "spng", "stb", "inflate",
                "by rows", "by rows / inflate");
    for (const char* c : kReadCases) {
      std::printf("  %-10s", c);
      for (const char* peer :
           {"BM_Libpng/", "BM_Spng/", "BM_Stb/", "BM_Inflate/", "BM_InflateRows/"})
        std::printf(" %7.2fx", t.Ratio(std::string("BM_Ours/") + c, peer + std::string(c)));
      // What inflating a row at a time costs by itself, before any unfiltering.
      std::printf("   %7.2fx\n",
                  t.Ratio(std::string("BM_InflateRows/") + c, std::string("BM_Inflate/") + c));
    }
    std::printf(
        "\npeak heap during one decode beyond its output (ours: the bitmap and its mask), KiB\n");
    std::printf("  %-10s %8s %8s %8s %8s %12s\n", "case", "ours", "libpng", "spng", "stb",
                "ours' rows");
    for (const char* c : kReadCases) {
      const Sample& s = SampleFor(c);
      std::printf("  %-10s", c);
      for (auto [label, fn] : decoders) std::printf(" %8.0f", PeakOverOutputKiB(s, fn));
      // The row buffers our reader holds: two PNG rows, a converted row and an alpha row.
      const double row = double(s.rawSize) / s.side / 1024;
      std::printf(" %12.0f\n", 4 * row);
    }
  });
}
