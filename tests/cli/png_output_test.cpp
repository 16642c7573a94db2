// tinct-cli writing PNG: what a PNG input keeps, what a BMP input gets, and how names pick the
// format.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "image/bitmap.h"
#include "image/canvas.h"
#include "image/pixel_rows.h"
#include "tests/png/png_builder.h"
#include "tests/png/png_written.h"
#include "tests/support/cli_fixture.h"
#include "tests/support/corpus.h"

namespace tinct {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::ChunksOf;
using test::DecodeWithLibpng;
using test::LibpngImage;

Bytes ReadBytes(const fs::path& path) {
  const std::string s = test::Slurp(path);
  return Bytes(s.begin(), s.end());
}

// The data of the first chunk of this type; nullopt when the file has none.
std::optional<Bytes> Chunk(const Bytes& file, const std::string& type) {
  for (const test::PngChunk& c : ChunksOf(file))
    if (c.type == type) return c.data;
  return std::nullopt;
}

bool IsPng(const fs::path& path) {
  return test::Slurp(path).compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
}
bool IsBmp(const fs::path& path) {
  return test::Slurp(path).compare(0, 2, "BM") == 0;
}

class PngOutput : public test::CliFixture {
 protected:
  void SetUp() override {
    CliFixture::SetUp();
    TINCT_SKIP_WITHOUT_CORPUS();
  }

  static fs::path Suite(const std::string& name) {
    return test::kCorpus / "pngsuite" / (name + ".png");
  }

  // Runs tinct-cli and fails the test with its stderr when it does not succeed.
  void Ok(const std::string& args) {
    const test::CliResult r = Run(args);
    ASSERT_EQ(r.status, 0) << args << ": " << r.err;
  }
};

// Each file recoloured PNG to PNG keeps its header's colour type, depth (16-bit samples become
// 8) and interlace, its PLTE, tRNS, gAMA, pHYs, tEXt and tIME byte for byte, and its alpha; the
// colours are those the BMP output of the same swaps shows; a second run writes the same bytes.
TEST_F(PngOutput, APngInputKeepsWhatItHeld) {
  // A "Comment" text put in after the header.
  Bytes commented = ReadBytes(Suite("basn3p04"));
  const std::string text = std::string("Comment") + '\0' + "drawn by hand";
  Bytes chunk{0, 0, 0, uint8_t(text.size()), 't', 'E', 'X', 't'};
  chunk.insert(chunk.end(), text.begin(), text.end());
  const uint32_t crc = uint32_t(crc32(0, chunk.data() + 4, uInt(chunk.size() - 4)));
  for (int shift : {24, 16, 8, 0}) chunk.push_back(uint8_t(crc >> shift));
  commented.insert(commented.begin() + 33, chunk.begin(), chunk.end());
  std::ofstream(Path("commented.png"), std::ios::binary)
      .write(reinterpret_cast<const char*>(commented.data()), std::streamsize(commented.size()));

  const std::string files[] = {
      Suite("basn3p02").string(),  // 2-bit palette
      Suite("basn3p08").string(),  // 256 entries: the swap changes pixels
      Suite("tbbn3p08").string(),  // palette with tRNS
      Suite("basi3p04").string(),  // Adam7
      Suite("basn0g16").string(),  // 16-bit grey
      Suite("basn2c16").string(),  // 16-bit RGB
      Suite("basn4a16").string(),  // grey + alpha
      Suite("basn6a08").string(),  // RGBA
      Suite("tbrn2c08").string(),  // RGB key
      Suite("cdfn2c08").string(),  // pHYs
      Suite("cm0n0g04").string(),  // tIME
      Path("commented.png"),
  };
  const char* swaps = "--swap sky-blue:red --swap 2:yellow ";
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    ASSERT_NO_FATAL_FAILURE(Ok("recolour " + std::string(swaps) + file + " -o " + Path("a.png")));
    ASSERT_NO_FATAL_FAILURE(Ok("recolour " + std::string(swaps) + file + " -o " + Path("b.png")));
    ASSERT_NO_FATAL_FAILURE(Ok("recolour " + std::string(swaps) + file + " -o " + Path("c.bmp")));
    const Bytes in = ReadBytes(file), out = ReadBytes(Path("a.png"));
    EXPECT_EQ(out, ReadBytes(Path("b.png")));

    const Bytes inHeader = *Chunk(in, "IHDR"), outHeader = *Chunk(out, "IHDR");
    EXPECT_EQ(Bytes(outHeader.begin(), outHeader.begin() + 8),
              Bytes(inHeader.begin(), inHeader.begin() + 8));    // size
    EXPECT_EQ(outHeader[8], std::min<uint8_t>(inHeader[8], 8));  // depth
    EXPECT_EQ(outHeader[9], inHeader[9]);                        // colour type
    EXPECT_EQ(outHeader[12], inHeader[12]);                      // interlace
    for (const char* type : {"PLTE", "tRNS", "gAMA", "pHYs", "tEXt", "tIME"}) {
      if (inHeader[8] == 16 && std::string(type) == "tRNS") continue;  // a 16-bit key
      EXPECT_EQ(Chunk(out, type), Chunk(in, type)) << type;
    }

    const LibpngImage source = DecodeWithLibpng(in), written = DecodeWithLibpng(out);
    ASSERT_EQ(written.error, "");
    TBitmap bmp;
    bmp.LoadFromFile(Path("c.bmp"));
    ASSERT_EQ(bmp.Width(), written.width);
    for (int y = 0; y < written.height; ++y)
      for (int x = 0; x < written.width; ++x) {
        const size_t at = 4 * (size_t(y) * size_t(written.width) + size_t(x));
        const uint32_t rgb = uint32_t(written.rgba[at]) << 16 |
                             uint32_t(written.rgba[at + 1]) << 8 | written.rgba[at + 2];
        ASSERT_EQ(rgb, ReadPixel(bmp.Image(), x, y)) << x << "," << y;
        ASSERT_EQ(written.rgba[at + 3], source.rgba[at + 3]) << x << "," << y;
      }
  }
}

// A PNG written from a PNG keeps its colour space (cHRM, sRGB, iCCP), every text (tEXt, zTXt,
// iTXt) and every other ancillary chunk marked safe to copy (fourth letter lower case), each
// byte for byte in its place before PLTE, between PLTE and the image data or after it; chunks
// that may describe the old pixels (bKGD, a chunk unsafe to copy) are left out.
TEST_F(PngOutput, APngInputKeepsItsColourSpaceTextsAndChunksSafeToCopy) {
  auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
  Bytes chromaticities;
  for (uint32_t v : {31270u, 32900u, 64000u, 33000u, 30000u, 60000u, 15000u, 6000u})
    for (int shift : {24, 16, 8, 0}) chromaticities.push_back(uint8_t(v >> shift));
  const Bytes in = test::PngBuilder()
                       .Header(2, 1, 8, 3)
                       .Chunk("cHRM", chromaticities)
                       .Chunk("sRGB", {0})
                       .Chunk("iCCP", text(std::string("icc\0\0", 5) + "not a real profile"))
                       .Chunk("tEXt", text(std::string("Software\0Aseprite", 17)))
                       .Chunk("PLTE", {200, 0, 0, 0, 0, 200})
                       .Chunk("tRNS", {0})
                       .Chunk("vpAg", {0, 0, 0, 2, 0, 0, 0, 1, 0})
                       .Chunk("exTR", {1, 2, 3})
                       .Chunk("bKGD", {1})
                       .ImageData(test::Deflate({0, 0, 1}))
                       .Chunk("zTXt", text(std::string("Title\0\0", 7)))
                       .Chunk("iTXt", text(std::string("Author\0\0\0\0\0me", 13)))
                       .End()
                       .bytes();
  std::ofstream(Path("in.png"), std::ios::binary)
      .write(reinterpret_cast<const char*>(in.data()), std::streamsize(in.size()));
  std::ofstream(Path("two.ramps")) << "a 0\nb 1\n";
  for (const std::string& command : {"convert " + Path("in.png") + " " + Path("out.png"),
                                     "recolour --ramps " + Path("two.ramps") + " --swap a:b " +
                                         Path("in.png") + " -o " + Path("out.png")}) {
    SCOPED_TRACE(command);
    ASSERT_NO_FATAL_FAILURE(Ok(command));
    const Bytes out = ReadBytes(Path("out.png"));
    std::vector<std::string> types;
    for (const test::PngChunk& c : ChunksOf(out)) types.push_back(c.type);
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "cHRM", "sRGB", "iCCP", "tEXt", "PLTE",
                                               "tRNS", "vpAg", "IDAT", "zTXt", "iTXt", "IEND"}));
    for (const char* type : {"cHRM", "sRGB", "iCCP", "tEXt", "vpAg", "zTXt", "iTXt"})
      EXPECT_EQ(Chunk(out, type), Chunk(in, type)) << type;
    EXPECT_EQ(DecodeWithLibpng(out).error, "");
  }
}

// The example sprite as a PNG, its red ramp swapped for sky-blue: the entries of red's shades
// become sky-blue's (16 + 16k + shade), every other index stays, and the palette is the same.
TEST_F(PngOutput, ASwapChangesOnlyTheSwappedIndices) {
  const std::string hero = std::string(TINCT_SOURCE_DIR) + "/examples/hero.bmp";
  ASSERT_NO_FATAL_FAILURE(Ok("convert " + hero + " " + Path("hero.png")));
  ASSERT_NO_FATAL_FAILURE(
      Ok("recolour --swap red:sky-blue " + Path("hero.png") + " -o " + Path("blue.png")));
  const LibpngImage before = DecodeWithLibpng(ReadBytes(Path("hero.png")));
  const LibpngImage after = DecodeWithLibpng(ReadBytes(Path("blue.png")));
  ASSERT_EQ(after.error, "");
  EXPECT_EQ(after.colorType, 3);
  EXPECT_EQ(after.palette, before.palette);
  ASSERT_EQ(after.samples.size(), before.samples.size());
  int changed = 0;
  for (size_t i = 0; i < before.samples.size(); ++i) {
    const int index = before.samples[i];
    const bool red = index >= 16 + 16 * 4 && index <= 28 + 16 * 4;
    EXPECT_EQ(after.samples[i], red ? index - 16 * 4 : index) << i;
    changed += red;
  }
  EXPECT_GT(changed, 0);
}

// A BMP input written as PNG has no gAMA and no tIME, unless --stamp-time asks for the time of
// saving, which a PNG input's file gets too.
TEST_F(PngOutput, TimeIsStampedOnlyWhenAsked) {
  const std::string hero = std::string(TINCT_SOURCE_DIR) + "/examples/hero.bmp";
  const std::string png = Suite("basn3p04").string();
  struct Case {
    std::string args;
    bool time;
  };
  const Case cases[] = {
      {"convert " + hero + " " + Path("o.png"), false},
      {"convert --stamp-time " + hero + " " + Path("o.png"), true},
      {"recolour --swap red:blue " + hero + " -o " + Path("o.PNG"), false},
      {"recolour --stamp-time --swap red:blue " + png + " -o " + Path("o.png"), true},
      {"convert --stamp-time " + png + " " + Path("o.png"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    fs::remove(Path("o.png"));
    fs::remove(Path("o.PNG"));
    ASSERT_NO_FATAL_FAILURE(Ok(c.args));
    const Bytes out = ReadBytes(fs::exists(Path("o.png")) ? Path("o.png") : Path("o.PNG"));
    ASSERT_EQ(DecodeWithLibpng(out).error, "");
    const auto time = Chunk(out, "tIME");
    ASSERT_EQ(time.has_value(), c.time);
    if (c.time) {
      EXPECT_GE(int((*time)[0]) << 8 | (*time)[1], 2024);
    }
    if (c.args.find(hero) != std::string::npos) {
      EXPECT_FALSE(Chunk(out, "gAMA"));
    }
  }
}

// -d keeps each input's name and format unless --format names one; it writes over no input.
TEST_F(PngOutput, FolderOutputKeepsEachFormatUnlessOneIsForced) {
  fs::copy_file(Suite("basn3p04"), Path("a.png"));
  fs::copy_file(std::string(TINCT_SOURCE_DIR) + "/examples/gem.bmp", Path("b.bmp"));
  const std::string inputs = Path("a.png") + " " + Path("b.bmp");
  struct Case {
    std::string format;
    const char* a;
    const char* b;
  };
  const Case cases[] = {{"", "a.png", "b.bmp"},
                        {"--format png", "a.png", "b.png"},
                        {"--format bmp", "a.bmp", "b.bmp"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    fs::remove_all(Path("res"));
    ASSERT_NO_FATAL_FAILURE(
        Ok("recolour --swap 0:4 " + c.format + " " + inputs + " -d " + Path("res")));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "res"), fs::directory_iterator()), 2);
    for (const char* name : {c.a, c.b}) {
      const fs::path written = dir_ / "res" / name;
      EXPECT_TRUE(fs::path(name).extension() == ".png" ? IsPng(written) : IsBmp(written)) << name;
    }
  }
  // The inputs' own folder: each output would be its input.
  const std::string before = test::Slurp(Path("a.png"));
  const test::CliResult r = Run("recolour --swap 0:4 " + inputs + " -d " + dir_.string());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("a.png is an input"), std::string::npos) << r.err;
  EXPECT_EQ(test::Slurp(Path("a.png")), before);
  EXPECT_EQ(Run("recolour --swap 0:4 --format gif " + inputs + " -d " + Path("x")).status, 2);
  EXPECT_EQ(
      Run("recolour --swap 0:4 --format png " + Path("a.png") + " -o " + Path("x.png")).status, 2);
}

// The default output's image data is no larger than zlib's default level, as libpng writes by
// default, makes of the same filtered rows (filtered rows with zlib's filtered strategy): on
// palette art and on a smooth picture with noise, each large enough for the deflate levels to
// show (on a sprite's few kilobytes the fast levels may come out a little larger).
TEST_F(PngOutput, DefaultImageDataIsNoLargerThanZlibsDefaultLevel) {
  test::RawImage smooth{320, 320, 24, {}};
  std::mt19937 gen(1);
  for (int y = 0; y < smooth.height; ++y) {
    smooth.rows.emplace_back(size_t(smooth.width) * 3);
    for (int x = 0; x < smooth.width; ++x)
      for (int c = 0; c < 3; ++c)
        smooth.rows.back()[size_t(x) * 3 + c] =
            uint8_t((x * (c + 1) + y * (3 - c)) / 8 + gen() % 8);
  }
  const Bytes picture = test::PngBuilder()
                            .Header(smooth.width, smooth.height, 8, 2)
                            .ImageData(test::Deflate(test::FilteredData(smooth, false)))
                            .End()
                            .bytes();
  std::ofstream(Path("smooth.png"), std::ios::binary)
      .write(reinterpret_cast<const char*>(picture.data()), std::streamsize(picture.size()));
  for (const fs::path& in :
       {fs::path(TINCT_SOURCE_DIR) / "examples" / "hero-sheet.png", fs::path(Path("smooth.png"))}) {
    SCOPED_TRACE(in.filename().string());
    ASSERT_NO_FATAL_FAILURE(Ok("convert " + in.string() + " " + Path("out.png")));
    const Bytes out = ReadBytes(Path("out.png"));
    size_t ours = 0;
    for (const test::PngChunk& c : ChunksOf(out))
      if (c.type == "IDAT") ours += c.data.size();
    const Bytes rows = test::InflatedImageData(out);
    ASSERT_FALSE(rows.empty());
    const bool filtered = Chunk(out, "IHDR")->at(9) != 3;
    z_stream z{};
    ASSERT_EQ(deflateInit2(&z, 6, Z_DEFLATED, 15, 8, filtered ? Z_FILTERED : Z_DEFAULT_STRATEGY),
              Z_OK);
    Bytes zlib(deflateBound(&z, uLong(rows.size())));
    z.next_in = const_cast<Bytef*>(rows.data());
    z.avail_in = uInt(rows.size());
    z.next_out = zlib.data();
    z.avail_out = uInt(zlib.size());
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    EXPECT_LE(ours, z.total_out);
    deflateEnd(&z);
  }
}

// --best keeps the smallest of its tries: no larger than the default file, the same pixels.
TEST_F(PngOutput, BestIsNoLargerAndDecodesAlike) {
  for (const char* name : {"basn3p08", "basn2c08", "basn6a08", "basn0g04"}) {
    SCOPED_TRACE(name);
    const std::string in = Suite(name).string();
    ASSERT_NO_FATAL_FAILURE(Ok("convert " + in + " " + Path("default.png")));
    ASSERT_NO_FATAL_FAILURE(Ok("convert --best " + in + " " + Path("best.png")));
    const Bytes plain = ReadBytes(Path("default.png")), best = ReadBytes(Path("best.png"));
    EXPECT_LE(best.size(), plain.size());
    const LibpngImage a = DecodeWithLibpng(plain), b = DecodeWithLibpng(best);
    ASSERT_EQ(b.error, "");
    EXPECT_EQ(b.rgba, a.rgba);
    EXPECT_EQ(b.samples, a.samples);
  }
}

}  // namespace
}  // namespace tinct
