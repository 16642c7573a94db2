// tinct-cli on sprites without a palette of their own, through a palette file and a layout of
// ramps of different lengths; and what it says when a swap finds nothing.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "image/bitmap.h"
#include "image/canvas.h"
#include "recolour/colour_target.h"
#include "tests/png/png_builder.h"
#include "tests/png/png_written.h"
#include "tests/support/cli_fixture.h"

namespace tinct {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using RGB = std::array<uint8_t, 3>;

// Entries 0-4 a five-shade red, 5-7 a three-shade blue, 8 the outline, 9 a colour in no ramp.
const RGB kPalette[] = {{60, 0, 0}, {110, 10, 10}, {160, 30, 30},   {210, 60, 60}, {250, 120, 120},
                        {0, 0, 90}, {40, 40, 170}, {120, 120, 250}, {0, 0, 0},     {20, 200, 20}};
constexpr const char* kLayout = "# the sprite's own ramps\nred 赤 0-4\nblue 5-7\n";

class TrueColourCli : public test::CliFixture {
 protected:
  void SetUp() override {
    CliFixture::SetUp();
    std::ofstream hex(Path("sprite.hex"));
    for (const RGB& c : kPalette) {
      char line[16];
      std::snprintf(line, sizeof line, "#%02X%02X%02X\r\n", c[0], c[1], c[2]);
      hex << line;
    }
    std::ofstream(Path("sprite.ramps")) << kLayout;
    // Every palette colour and a few others, each under several alphas.
    for (int i = 0; i < 10; ++i) colours_.push_back(kPalette[i]);
    colours_.push_back({61, 0, 0});  // one off the first red
    colours_.push_back({255, 255, 255});
    constexpr uint8_t kAlphas[] = {255, 0, 128, 17, 254};
    Bytes raw;
    for (int y = 0; y < kHeight; ++y) {
      raw.push_back(0);  // filter: none
      for (int x = 0; x < kWidth; ++x) {
        const RGB& c = colours_[size_t(x + y * kWidth) % colours_.size()];
        raw.insert(raw.end(), {c[0], c[1], c[2], kAlphas[size_t(x + 3 * y) % std::size(kAlphas)]});
      }
    }
    sprite_ = test::PngBuilder()
                  .Header(kWidth, kHeight, 8, 6)
                  .ImageData(test::Deflate(raw))
                  .End()
                  .bytes();
    std::ofstream(Path("sprite.png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(sprite_.data()), std::streamsize(sprite_.size()));
  }

  static constexpr int kWidth = 12, kHeight = 5;
  std::vector<RGB> colours_;
  Bytes sprite_;
};

Bytes ReadBytes(const std::string& path) {
  const std::string s = test::Slurp(path);
  return Bytes(s.begin(), s.end());
}

// Red shade i (of 5) becomes blue shade round(i * 2 / 4): 0, 1, 1, 2, 2; blue (of 3) becomes
// red shade round(i * 4 / 2): 0, 2, 4. Alpha and every other colour stay, byte for byte, and so
// does every wholly transparent pixel, which shows no colour.
TEST_F(TrueColourCli, AnRgbaSpriteSwapsThroughThePaletteFileAndLayout) {
  struct Case {
    const char* swap;
    std::vector<std::pair<int, int>> entries;  // palette entry -> entry written
  };
  const Case cases[] = {{"red:blue", {{0, 5}, {1, 6}, {2, 6}, {3, 7}, {4, 7}}},
                        {"blue:0", {{5, 0}, {6, 2}, {7, 4}}},
                        {"赤:赤", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.swap);
    const test::CliResult r =
        Run("recolour --palette " + Path("sprite.hex") + " --ramps " + Path("sprite.ramps") +
            " --swap " + c.swap + " " + Path("sprite.png") + " -o " + Path("out.png"));
    ASSERT_EQ(r.status, 0) << r.err;
    // A swap onto itself is not run, and says so.
    EXPECT_EQ(r.err,
              c.entries.empty()
                  ? Path("sprite.png") + ": the swap red:red changes nothing; written unchanged\n"
                  : "");
    const test::LibpngImage in = test::DecodeWithLibpng(sprite_);
    const test::LibpngImage out = test::DecodeWithLibpng(ReadBytes(Path("out.png")));
    ASSERT_EQ(out.error, "");
    EXPECT_EQ(out.colorType, 6);
    EXPECT_EQ(out.bitDepth, 8);
    ASSERT_EQ(out.rgba.size(), in.rgba.size());
    for (size_t p = 0; p < in.rgba.size() / 4; ++p) {
      RGB want = {in.rgba[4 * p], in.rgba[4 * p + 1], in.rgba[4 * p + 2]};
      for (const auto& [from, to] : c.entries)
        if (want == kPalette[from] && in.rgba[4 * p + 3] != 0) {
          want = kPalette[to];
          break;
        }
      EXPECT_EQ((RGB{out.rgba[4 * p], out.rgba[4 * p + 1], out.rgba[4 * p + 2]}), want) << p;
      EXPECT_EQ(out.rgba[4 * p + 3], in.rgba[4 * p + 3]) << p;
    }
  }
}

// The red ramp of the palette file, as the swap compares it, rebuilt on `colour`.
std::vector<RGB> RedOn(TColor colour) {
  std::vector<TColor> red;
  for (int e = 0; e < 5; ++e)
    red.push_back(MakeColor(kPalette[e][0], kPalette[e][1], kPalette[e][2]));
  std::vector<RGB> ramp;
  for (TColor c : RampOnColour(red, colour)) ramp.push_back({RedOf(c), GreenOf(c), BlueOf(c)});
  return ramp;
}

// #rrggbb as the target: the RGBA sprite's red pixels take the ramp built on that colour, each
// keeping its alpha; every other pixel stays. A palette sprite keeps every index and takes the
// ramp in the red entries of its PLTE, the other entries and tRNS byte for byte, and lut's row
// for the same swap is that palette.
TEST_F(TrueColourCli, AColourTargetRecoloursTheRampInPixelsOrInThePalette) {
  const std::vector<RGB> ramp = RedOn(MakeColor(0x33, 0x66, 0xFF));
  test::CliResult r =
      Run("recolour --palette " + Path("sprite.hex") + " --ramps " + Path("sprite.ramps") +
          " --swap 赤:#3366fF " + Path("sprite.png") + " -o " + Path("out.png"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const test::LibpngImage in = test::DecodeWithLibpng(sprite_);
  const test::LibpngImage out = test::DecodeWithLibpng(ReadBytes(Path("out.png")));
  ASSERT_EQ(out.rgba.size(), in.rgba.size());
  int swapped = 0;
  for (size_t p = 0; p < in.rgba.size() / 4; ++p) {
    RGB want = {in.rgba[4 * p], in.rgba[4 * p + 1], in.rgba[4 * p + 2]};
    for (size_t e = 0; e < 5; ++e)
      if (want == kPalette[e] && in.rgba[4 * p + 3] != 0) {
        want = ramp[e];
        ++swapped;
        break;
      }
    EXPECT_EQ((RGB{out.rgba[4 * p], out.rgba[4 * p + 1], out.rgba[4 * p + 2]}), want) << p;
    EXPECT_EQ(out.rgba[4 * p + 3], in.rgba[4 * p + 3]) << p;
  }
  EXPECT_EQ(swapped, 20);  // a wholly transparent pixel of each colour shows none

  // The same sprite as a palette PNG whose PLTE is the palette file, with a tRNS.
  Bytes plte, indices;
  for (const RGB& c : kPalette) plte.insert(plte.end(), c.begin(), c.end());
  const Bytes trns = {0, 255, 128, 17};
  for (int y = 0; y < kHeight; ++y) {
    indices.push_back(0);
    for (int x = 0; x < kWidth; ++x) indices.push_back(uint8_t((x + y * kWidth) % 10));
  }
  const Bytes indexed = test::PngBuilder()
                            .Header(kWidth, kHeight, 8, 3)
                            .Chunk("PLTE", plte)
                            .Chunk("tRNS", trns)
                            .ImageData(test::Deflate(indices))
                            .End()
                            .bytes();
  std::ofstream(Path("indexed.png"), std::ios::binary)
      .write(reinterpret_cast<const char*>(indexed.data()), std::streamsize(indexed.size()));
  r = Run("recolour --ramps " + Path("sprite.ramps") + " --swap red:#3366ff " +
          Path("indexed.png") + " -o " + Path("indexed-out.png"));
  ASSERT_EQ(r.status, 0) << r.err;
  const Bytes written = ReadBytes(Path("indexed-out.png"));
  EXPECT_EQ(test::InflatedImageData(written), indices);
  Bytes wantPlte = plte;
  for (size_t e = 0; e < 5; ++e)
    std::copy(ramp[e].begin(), ramp[e].end(), wantPlte.begin() + ptrdiff_t(3 * e));
  for (const test::PngChunk& c : test::ChunksOf(written)) {
    if (c.type == "PLTE") {
      EXPECT_EQ(c.data, wantPlte);
    } else if (c.type == "tRNS") {
      EXPECT_EQ(c.data, trns);
    }
  }

  r = Run("lut --ramps " + Path("sprite.ramps") + " --swap red:#3366ff --swap blue:red " +
          Path("indexed.png") + " -o " + Path("lut.png"));
  ASSERT_EQ(r.status, 0) << r.err;
  const test::LibpngImage lut = test::DecodeWithLibpng(ReadBytes(Path("lut.png")));
  ASSERT_EQ(lut.width, 10);
  ASSERT_EQ(lut.height, 2);
  for (size_t e = 0; e < 10; ++e) {
    EXPECT_EQ((RGB{lut.rgba[4 * e], lut.rgba[4 * e + 1], lut.rgba[4 * e + 2]}),
              (RGB{wantPlte[3 * e], wantPlte[3 * e + 1], wantPlte[3 * e + 2]}))
        << e;
    EXPECT_EQ(lut.rgba[4 * e + 3], e < trns.size() ? trns[e] : 255) << e;
  }

  r = Run("recolour --ramps " + Path("sprite.ramps") + " --swap red:#3366f " + Path("indexed.png") +
          " -o " + Path("bad.png"));
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("not a pair of colours FROM:TO or FROM:#rrggbb: red:#3366f"),
            std::string::npos)
      << r.err;
}

// A 32-bit BMP's fourth byte is read and written back as it is, and often holds an alpha (a
// larger header says so with an alpha mask): a swapped pixel keeps it too. The sprite's colours
// and alphas, under a plain 40-byte header and under a 124-byte one with masks.
TEST_F(TrueColourCli, A32BitBmpKeepsTheFourthByteOfEverySwappedPixel) {
  constexpr uint8_t kAlphas[] = {255, 0, 128, 17, 254};
  for (const uint32_t headerSize : {40u, 124u}) {
    SCOPED_TRACE(headerSize);
    Bytes bmp;
    auto put32 = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) bmp.push_back(uint8_t(v >> (8 * i)));
    };
    const uint32_t pixelBytes = 4 * kWidth * kHeight;
    bmp = {'B', 'M'};
    put32(14 + headerSize + pixelBytes);
    put32(0);
    put32(14 + headerSize);  // the pixels right after the header
    put32(headerSize);
    put32(kWidth);
    put32(kHeight);                   // bottom row first
    put32(1 | (32u << 16));           // one plane, 32 bits
    put32(headerSize == 40 ? 0 : 3);  // plain, or bit fields
    put32(pixelBytes);
    for (int i = 0; i < 4; ++i) put32(0);  // resolution, colours used and important
    if (headerSize > 40) {
      for (uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) put32(mask);
      bmp.resize(14 + headerSize);  // colour space and the rest: zero
    }
    for (int row = kHeight - 1; row >= 0; --row)
      for (int x = 0; x < kWidth; ++x) {
        const RGB& c = colours_[size_t(x + row * kWidth) % colours_.size()];
        bmp.insert(bmp.end(), {c[2], c[1], c[0], kAlphas[size_t(x + 3 * row) % 5]});
      }
    std::ofstream(Path("in.bmp"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));

    const test::CliResult r =
        Run("recolour --palette " + Path("sprite.hex") + " --ramps " + Path("sprite.ramps") +
            " --swap red:blue " + Path("in.bmp") + " -o " + Path("out.bmp"));
    ASSERT_EQ(r.status, 0) << r.err;
    TBitmap out;
    out.LoadFromFile(Path("out.bmp"));
    ASSERT_EQ(out.Image().bitsPerPixel, 32);
    const std::pair<int, int> swapped[] = {{0, 5}, {1, 6}, {2, 6}, {3, 7}, {4, 7}};
    int kept = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const uint8_t* in = bmp.data() + 14 + headerSize + 4 * ((kHeight - 1 - y) * kWidth + x);
        RGB want = {in[2], in[1], in[0]};
        for (const auto& [from, to] : swapped)
          if (want == kPalette[from]) {
            want = kPalette[to];
            kept += in[3] != 0;
            break;
          }
        const uint8_t* p = out.Image().Row(y) + 4 * x;
        EXPECT_EQ((RGB{p[2], p[1], p[0]}), want) << x << "," << y;
        EXPECT_EQ(p[3], in[3]) << x << "," << y;
      }
    EXPECT_GT(kept, 10);  // swapped pixels whose fourth byte is not 0
  }
}

TEST_F(TrueColourCli, SaysWhenNothingCouldMatchAndWritesTheFileUnchanged) {
  // A layout and no --palette: the layout's ramps have no colours.
  test::CliResult r = Run("recolour --ramps " + Path("sprite.ramps") + " --swap red:blue " +
                          Path("sprite.png") + " -o " + Path("a.png"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, Path("sprite.png") +
                       ": has no palette; give --palette FILE for its ramps' colours; written "
                       "unchanged\n");
  EXPECT_EQ(test::DecodeWithLibpng(ReadBytes(Path("a.png"))).rgba,
            test::DecodeWithLibpng(sprite_).rgba);
  // A palette in which no pixel shows the source ramp.
  std::ofstream(Path("other.hex")) << "010101\n020202\n030303\n";
  std::ofstream(Path("other.ramps")) << "dark 0-1\nlight 2\n";
  r = Run("recolour --palette " + Path("other.hex") + " --ramps " + Path("other.ramps") +
          " --swap dark:light " + Path("sprite.png") + " -o " + Path("b.png"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, Path("sprite.png") + ": no pixel shows the dark ramp; written unchanged\n");
  EXPECT_TRUE(fs::exists(Path("b.png")));
}

// A wholly transparent pixel of an RGBA or grey-and-alpha file shows no colour: a swap leaves it
// as it is, `info --ramps` counts it for no ramp, and when only such pixels are of the source
// ramp the file is written unchanged with the warning. Two pixels a file: the first of the
// source ramp behind alpha 0, the second of the source ramp or not.
TEST_F(TrueColourCli, WhollyTransparentPixelsShowNoColour) {
  std::ofstream(Path("grey.ramps")) << "dark 0-3\nlight 4-7\n";
  const std::string hex = "--palette " + Path("sprite.hex");
  struct Case {
    const char* name;
    int colorType;
    std::string palette, ramps, swap;
    Bytes row;      // the two pixels' samples, alpha last
    Bytes written;  // the second pixel's samples as written
    std::string census;
    bool unchanged;
  };
  const RGB red0 = kPalette[0], red1 = kPalette[1], blue0 = kPalette[5], outline = kPalette[8];
  const Case cases[] = {
      {"RgbaOnlyHidden",
       6,
       hex,
       Path("sprite.ramps"),
       "red:blue",
       {red1[0], red1[1], red1[2], 0, outline[0], outline[1], outline[2], 255},
       {outline[0], outline[1], outline[2], 255},
       "ramps red 0, blue 0",
       true},
      {"RgbaBoth",
       6,
       hex,
       Path("sprite.ramps"),
       "red:blue",
       {red1[0], red1[1], red1[2], 0, red0[0], red0[1], red0[2], 128},
       {blue0[0], blue0[1], blue0[2], 128},
       "ramps red 1, blue 0",
       false},
      // Grey entries are the greys themselves: dark shade 2 of 4 becomes light shade 2, grey 6.
      {"GreyOnlyHidden",
       4,
       "",
       Path("grey.ramps"),
       "dark:light",
       {1, 0, 200, 255},
       {200, 255},
       "ramps dark 0, light 0",
       true},
      {"GreyBoth",
       4,
       "",
       Path("grey.ramps"),
       "dark:light",
       {1, 0, 2, 17},
       {6, 17},
       "ramps dark 1, light 0",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes raw = {0};  // filter: none
    raw.insert(raw.end(), c.row.begin(), c.row.end());
    const Bytes png =
        test::PngBuilder().Header(2, 1, 8, c.colorType).ImageData(test::Deflate(raw)).End().bytes();
    std::ofstream(Path("in.png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    const test::CliResult r = Run("recolour " + c.palette + " --ramps " + c.ramps + " --swap " +
                                  c.swap + " " + Path("in.png") + " -o " + Path("out.png"));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string ramp = c.swap.substr(0, c.swap.find(':'));
    EXPECT_EQ(r.err, c.unchanged ? Path("in.png") + ": no pixel shows the " + ramp +
                                       " ramp; written unchanged\n"
                                 : "");
    const test::LibpngImage out = test::DecodeWithLibpng(ReadBytes(Path("out.png")));
    ASSERT_EQ(out.error, "");
    EXPECT_EQ(out.colorType, c.colorType);
    // The first pixel as it was, whatever its colour.
    Bytes want(c.row.begin(), c.row.begin() + std::ptrdiff_t(c.row.size() / 2));
    want.insert(want.end(), c.written.begin(), c.written.end());
    EXPECT_EQ(out.samples, want);
    const test::CliResult info =
        Run("info --ramps=" + c.ramps + " " + c.palette + " " + Path("in.png"));
    EXPECT_NE(info.out.find(c.census), std::string::npos) << info.out;
  }
}

TEST_F(TrueColourCli, InfoCountsThePixelsOfEachRamp) {
  const test::CliResult r = Run("info --ramps=" + Path("sprite.ramps") + " --palette " +
                                Path("sprite.hex") + " " + Path("sprite.png"));
  ASSERT_EQ(r.status, 0) << r.err;
  // 60 pixels over 12 colours: each colour 5 times, once wholly transparent.
  EXPECT_NE(r.out.find("; ramps red 20, blue 12\n"), std::string::npos) << r.out;
  const test::CliResult none =
      Run("info --ramps=" + Path("sprite.ramps") + " " + Path("sprite.png"));
  EXPECT_NE(none.out.find("ramps: has no palette"), std::string::npos) << none.out;
}

TEST_F(TrueColourCli, BadLayoutsPalettesAndNamesAreUsageErrorsNamingTheFile) {
  std::ofstream(Path("bad.ramps")) << "red 0-4\nred 5\n";
  std::ofstream(Path("far.ramps")) << "red 0-4\nblue 5-12\n";
  std::ofstream(Path("bad.gpl")) << "GIMP Palette\n1 2\n";
  const std::pair<std::string, std::string> cases[] = {
      {"--ramps " + Path("bad.ramps"), Path("bad.ramps") + ":2: key 'red' is already taken"},
      {"--palette " + Path("sprite.hex") + " --ramps " + Path("far.ramps"),
       Path("far.ramps") + ":2: ramp blue reaches entry 12, but " + Path("sprite.hex") +
           " has 10 colours"},
      {"--palette " + Path("bad.gpl"), Path("bad.gpl") + ":2: expected R G B [name]"},
      {"--ramps " + Path("sprite.ramps") + " --swap red:green", "not a pair of colours FROM:TO"}};
  for (const auto& [options, message] : cases) {
    const test::CliResult r =
        Run("recolour --swap 0:1 " + options + " " + Path("sprite.png") + " -o " + Path("x.png"));
    EXPECT_EQ(r.status, 2) << options;
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(Path("x.png")));
  }
}

TEST_F(TrueColourCli, PaletteCommandWritesEveryKindAndRefusesBadInput) {
  for (const std::string out : {"p.gpl", "p.pal", "p.act", "p.hex", "p.png"}) {
    ASSERT_EQ(Run("palette " + Path("sprite.hex") + " -o " + Path(out)).status, 0) << out;
    ASSERT_EQ(Run("palette " + Path(out) + " -o " + Path("back.hex")).status, 0) << out;
    EXPECT_EQ(test::Slurp(Path("back.hex")),
              "3c0000\n6e0a0a\na01e1e\nd23c3c\nfa7878\n00005a\n"
              "2828aa\n7878fa\n000000\n14c814\n")
        << out;
  }
  ASSERT_EQ(Run("palette --riff " + Path("sprite.hex") + " -o " + Path("r.pal")).status, 0);
  EXPECT_EQ(test::Slurp(Path("r.pal")).substr(0, 4), "RIFF");
  // The sprite itself: its distinct colours in reading order, leaving out the pixels that are
  // wholly transparent (the second pixel, 6e0a0a, shows again later, behind alpha 17).
  ASSERT_EQ(Run("palette " + Path("sprite.png") + " -o " + Path("s.hex")).status, 0);
  EXPECT_EQ(test::Slurp(Path("s.hex")).substr(0, 21), "3c0000\na01e1e\nd23c3c\n");
  std::ofstream(Path("bad.pal")) << "JASC-PAL\n0100\n3\n1 2 3\n";
  const test::CliResult r = Run("palette " + Path("bad.pal") + " -o " + Path("x.gpl"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, Path("bad.pal") + ":4: the count says 3 colours, the file holds 1\n");
  EXPECT_EQ(Run("palette " + Path("sprite.hex") + " -o " + Path("x.txt")).status, 2);
  // Alpha that a kind cannot hold is dropped with one line, and the command succeeds.
  std::ofstream(Path("glass.gpl")) << "GIMP Palette\nChannels: RGBA\n255 0 0 128 Red\n0 0 0 255\n";
  const test::CliResult dropped = Run("palette " + Path("glass.gpl") + " -o " + Path("glass.pal"));
  EXPECT_EQ(dropped.status, 0);
  EXPECT_EQ(dropped.err, Path("glass.pal") +
                             ": the alpha of 1 colour is dropped; a JASC palette holds no alpha\n");
  const test::CliResult kept = Run("palette " + Path("glass.gpl") + " -o " + Path("glass.png"));
  EXPECT_EQ(kept.status, 0);
  EXPECT_EQ(kept.err, "");
}

}  // namespace
}  // namespace tinct
