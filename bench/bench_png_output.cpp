// PNG output as whole processes, side by side in one run:
// - tinct-cli convert at its defaults beside libpng at its defaults (libpng_recode: libpng's
//   read and write), PNG to PNG: file bytes and process time (decode + encode), on the
//   2048 x 2048 RGB, RGBA and grey pictures of bench_png, a 1024 x 1008 sprite sheet, and 300
//   sprites of 64 x 64 in one call each (tinct-cli on every processor, libpng on one);
// - tinct-cli convert --best beside optipng -o2: image-data bytes (the IDAT chunks' data:
//   optipng also drops the palette's unused entries, which tinct-cli keeps on purpose) and time,
//   on the sheet and the 300 sprites.
// Each command runs ROUNDS times (default 5), ours and the peer's in turn; the medians of wall
// and CPU (user + system) time are compared.
//
//   build-bench/bench/bench_png_output [ROUNDS]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "png_samples.h"
#include "sprite_samples.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using tinct::bench::Bytes;

struct Times {
  double wall = 0, cpu = 0;  // seconds
};

// Runs a command and waits for it; fails the benchmark when it does not succeed.
Times Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot run %s\n", argv[0]);
    std::exit(1);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&quiet);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", args[0].c_str());
    std::exit(1);
  }
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return {wall, seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

uint32_t Long(const Bytes& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

struct Size {
  size_t file = 0, idat = 0;
};

// The bytes of the PNG files in `path` (a file or a folder's files), and of their IDAT data.
Size SizeOf(const fs::path& path) {
  Size size;
  const auto add = [&](const fs::path& file) {
    const Bytes b = ReadFile(file);
    size.file += b.size();
    for (size_t at = 8; at + 12 <= b.size(); at += 12 + Long(b, at))
      if (std::equal(b.begin() + ptrdiff_t(at) + 4, b.begin() + ptrdiff_t(at) + 8, "IDAT"))
        size.idat += Long(b, at);
  };
  if (fs::is_directory(path)) {
    for (const auto& e : fs::directory_iterator(path)) add(e.path());
  } else {
    add(path);
  }
  return size;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One comparison: our command and the peer's, each writing `out` (a file, or a folder made
// fresh before each run).
struct Pair {
  Pair(std::string n, std::vector<std::string> a, std::vector<std::string> b, fs::path aOut,
       fs::path bOut, bool inFolders)
      : name(std::move(n)),
        ours(std::move(a)),
        theirs(std::move(b)),
        oursOut(std::move(aOut)),
        theirsOut(std::move(bOut)),
        folders(inFolders) {}

  std::string name;
  std::vector<std::string> ours, theirs;
  fs::path oursOut, theirsOut;
  bool folders;
  std::vector<double> oursWall, oursCpu, theirsWall, theirsCpu;

  void RunOnce() {
    for (int side = 0; side < 2; ++side) {
      const fs::path& out = side ? theirsOut : oursOut;
      fs::remove_all(out);
      if (folders) fs::create_directories(out);
      const Times t = Run(side ? theirs : ours);
      (side ? theirsWall : oursWall).push_back(t.wall);
      (side ? theirsCpu : oursCpu).push_back(t.cpu);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const fs::path dir =
      fs::temp_directory_path() / ("tinct_bench_output_" + std::to_string(getpid()));
  const fs::path in = dir / "in", sprites = dir / "sprites", out = dir / "out";
  fs::create_directories(in);
  fs::create_directories(sprites);
  fs::create_directories(out);

  // The inputs: the pictures as bench_png has them (zlib's default level), the sheet and the
  // sprites as our defaults write them.
  for (const char* name : {"rgb", "rgba", "grey"})
    WriteFile(in / (std::string(name) + ".png"), tinct::bench::SampleFor(name).file);
  tinct::bench::SpriteSheet()->SaveToFile((in / "sheet.png").string());
  const auto hero = tinct::bench::ExampleSprite("hero.bmp");
  constexpr int kSprites = 300;
  std::vector<std::string> spriteFiles;
  for (int i = 0; i < kSprites; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "sprite%03d.png", i);
    spriteFiles.push_back((sprites / name).string());
    tinct::bench::BatchSprite(*hero, i)->SaveToFile(spriteFiles.back());
  }
  const auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };

  const std::string cli = TINCT_CLI, recode = LIBPNG_RECODE;
  std::vector<Pair> defaults, best;
  for (const char* name : {"rgb", "rgba", "grey", "sheet"}) {
    const std::string file = std::string(name) + ".png", src = (in / file).string();
    const fs::path ours = out / ("ours-" + file), theirs = out / ("libpng-" + file);
    defaults.push_back(Pair(name, {cli, "convert", src, ours.string()},
                            {recode, src, theirs.string()}, ours, theirs, false));
  }
  defaults.push_back(Pair(
      "300 sprites", with({cli, "convert", "-d", (out / "ours-sprites").string()}, spriteFiles),
      with({recode, "-d", (out / "libpng-sprites").string()}, spriteFiles), out / "ours-sprites",
      out / "libpng-sprites", true));
  const std::string sheet = (in / "sheet.png").string();
  best.push_back(
      Pair("sheet", {cli, "convert", "--best", sheet, (out / "best-sheet.png").string()},
           {"optipng", "-quiet", "-o2", "-out", (out / "optipng-sheet.png").string(), sheet},
           out / "best-sheet.png", out / "optipng-sheet.png", false));
  best.push_back(Pair(
      "300 sprites",
      with({cli, "convert", "--best", "-d", (out / "best-sprites").string()}, spriteFiles),
      with({"optipng", "-quiet", "-o2", "-dir", (out / "optipng-sprites").string()}, spriteFiles),
      out / "best-sprites", out / "optipng-sprites", true));

  for (int r = 0; r < rounds; ++r) {
    for (Pair& p : defaults) p.RunOnce();
    for (Pair& p : best) p.RunOnce();
  }

  std::printf("processors: %ld; median of %d rounds\n", sysconf(_SC_NPROCESSORS_ONLN), rounds);
  std::printf("\ntinct-cli convert / libpng at its defaults, PNG -> PNG\n");
  std::printf(
      "  (goals: size <= 1.00x; wall time <= 0.70x on rgb, rgba, grey, <= 0.80x on the "
      "sheet)\n");
  std::printf("  %-12s %8s %8s %8s %11s %11s %9s %9s\n", "case", "size", "wall", "cpu",
              "ours bytes", "libpng", "ours ms", "libpng ms");
  for (const Pair& p : defaults) {
    const Size a = SizeOf(p.oursOut), b = SizeOf(p.theirsOut);
    const double ow = Median(p.oursWall), tw = Median(p.theirsWall);
    std::printf("  %-12s %7.3fx %7.2fx %7.2fx %11zu %11zu %9.1f %9.1f\n", p.name.c_str(),
                double(a.file) / double(b.file), ow / tw, Median(p.oursCpu) / Median(p.theirsCpu),
                a.file, b.file, ow * 1e3, tw * 1e3);
  }
  std::printf("\ntinct-cli convert --best / optipng -o2, image data (IDAT) bytes\n");
  std::printf("  (goals: image data <= 0.97x; wall time on the sheet <= 0.50x)\n");
  std::printf("  %-12s %8s %8s %8s %11s %11s %9s %9s\n", "case", "IDAT", "wall", "cpu", "ours IDAT",
              "optipng", "ours ms", "optipng ms");
  for (const Pair& p : best) {
    const Size a = SizeOf(p.oursOut), b = SizeOf(p.theirsOut);
    const double ow = Median(p.oursWall), tw = Median(p.theirsWall);
    std::printf("  %-12s %7.3fx %7.2fx %7.2fx %11zu %11zu %9.1f %9.1f\n", p.name.c_str(),
                double(a.idat) / double(b.idat), ow / tw, Median(p.oursCpu) / Median(p.theirsCpu),
                a.idat, b.idat, ow * 1e3, tw * 1e3);
    std::printf("  %-12s files %zu / %zu bytes (%.3fx)\n", "", a.file, b.file,
                double(a.file) / double(b.file));
  }
  fs::remove_all(dir);
  return 0;
}
