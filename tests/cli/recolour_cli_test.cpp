// tinct-cli recolour as a user runs it, and its colour names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli/recolour_command.h"
#include "image/canvas.h"
#include "png/image_file.h"
#include "recolour/recolour_pass.h"
#include "tests/recolour/fixtures.h"
#include "tests/recolour/scripted_host.h"
#include "tests/support/cli_fixture.h"

namespace tinct {
namespace {

namespace fs = std::filesystem;
using test::DistinctPalette;
using test::EntryColour;
using test::MakeIndexed8;
using test::PixelColour;
using test::ScriptedHost;

class RecolourCli : public test::CliFixture {
 protected:
  int Recolour(const std::string& args) {
    const test::CliResult r = Run("recolour " + args);
    err_ = r.err;
    return r.status;
  }

  std::string err_;
};

// Ramp 0 and 4 share colours at different shades, so the order of the two swaps matters.
void SaveSheet(const std::string& path, std::vector<TPaletteEntry>& palette) {
  palette = DistinctPalette();
  palette[size_t(RampEntry(4, 2))] = palette[size_t(RampEntry(1, 6))];
  std::vector<int> indices;
  for (int i = 0; i < 48; ++i) indices.push_back(i % 3 ? RampEntry(i % 2 ? 0 : 1, i % 13) : i);
  TBitmap b;
  MakeIndexed8(b, 8, 6, palette, indices);
  b.SaveToFile(path);
}

TEST_F(RecolourCli, ChainedSwapsGiveWhatConvertCopyBackConvertGives) {
  std::vector<TPaletteEntry> palette;
  SaveSheet(Path("sheet.bmp"), palette);
  const std::string args =
      "--swap sky-blue:赤 --swap 1:red " + Path("sheet.bmp") + " -o " + Path("o.bmp");
  ASSERT_EQ(Recolour(args), 0) << err_;
  EXPECT_EQ(err_, "");  // no progress line when stderr is no terminal

  // The window: convert, copy back, convert with the second pair.
  TBitmap before;
  before.LoadFromFile(Path("sheet.bmp"));
  ScriptedHost host;
  TPaletteTable table{};
  TRecolourPass pass(host, table);
  for (auto [from, to] : {std::pair{0, 4}, std::pair{1, 4}}) {
    host.source = from;
    host.target = to;
    pass.Run(before);
    before.Assign(&host.result);
  }
  TBitmap written;
  written.LoadFromFile(Path("o.bmp"));
  EXPECT_EQ(written.Image().pixels, host.result.Image().pixels);
  EXPECT_EQ(PixelColour(written, 1, 0), EntryColour(palette, RampEntry(4, 1)));
}

TEST_F(RecolourCli, EachFileStartsFromAZeroTableAndOneFailureSparesTheRest) {
  std::vector<TPaletteEntry> palette;
  SaveSheet(Path("a.bmp"), palette);
  // 24-bit, no palette: after a.bmp in the same window its ramps would be a.bmp's.
  TBitmap direct;
  direct.SetPixelFormat(pf24bit);
  direct.SetWidth(2);
  direct.SetHeight(1);
  direct.Canvas().SetPixels(0, 0, EntryColour(palette, RampEntry(0, 3)));
  direct.SaveToFile(Path("b.bmp"));
  std::ofstream(Path("bad.bmp")) << "not a bitmap";
  fs::create_directories(dir_ / "other");
  fs::copy_file(Path("a.bmp"), dir_ / "other" / "a.bmp");

  const int status =
      Recolour("--swap 0:4 " + Path("a.bmp") + " " + Path("bad.bmp") + " " + Path("b.bmp") + " " +
               Path("other/a.bmp") + " -d " + Path("result/x"));
  EXPECT_EQ(status, 1);
  EXPECT_NE(err_.find(Path("bad.bmp") + ": "), std::string::npos) << err_;
  EXPECT_NE(err_.find(Path("other/a.bmp") + ": not written"), std::string::npos) << err_;
  TBitmap a, b;
  a.LoadFromFile(Path("result/x/a.bmp"));
  b.LoadFromFile(Path("result/x/b.bmp"));
  EXPECT_EQ(PixelColour(a, 1, 0), EntryColour(palette, RampEntry(4, 1)));
  EXPECT_EQ(PixelColour(b, 0, 0), EntryColour(palette, RampEntry(0, 3)));
  EXPECT_FALSE(fs::exists(Path("result/x/bad.bmp")));
}

// A run-length-encoded 8-bit (compression 1) or 4-bit (2) file of 4 x 2 pixels with `palette`
// as its colour table: the bottom row index `bottom`, the top row index `top`.
std::string RleFile(int bits, const std::vector<TPaletteEntry>& palette, uint8_t bottom,
                    uint8_t top) {
  std::string b = "BM";
  const auto put = [&b](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b += char(v >> (8 * i));
  };
  const uint32_t table = uint32_t(palette.size()) * 4;
  const uint8_t twice = bits == 8 ? 0 : 4;  // a 4-bit run holds two indices a byte
  const std::string runs{4, char(bottom | bottom << twice), 0, 0,
                         4, char(top | top << twice),       0, 1};
  put(14 + 40 + table + uint32_t(runs.size()), 4);
  put(0, 4);
  put(14 + 40 + table, 4);  // bfOffBits
  put(40, 4);
  put(4, 4);  // width
  put(2, 4);  // height
  put(1, 2);
  put(uint32_t(bits), 2);
  put(bits == 8 ? 1 : 2, 4);  // compression
  put(uint32_t(runs.size()), 4);
  put(0, 4);  // pixels per metre
  put(0, 4);
  put(uint32_t(palette.size()), 4);
  put(0, 4);
  for (const TPaletteEntry& e : palette) b += {char(e.blue), char(e.green), char(e.red), '\0'};
  return b + runs;
}

// tinct-cli reads a run-length-encoded BMP as the palette image it holds (the window holds it in
// direct colour): info says so, recolour swaps through its colour table, and what it writes is a
// palette image of that table with the file's indices.
TEST_F(RecolourCli, RunLengthFilesArePaletteImages) {
  const std::vector<TPaletteEntry> palette = DistinctPalette();
  const uint8_t red = uint8_t(RampEntry(4, 3));
  const uint8_t green = uint8_t(RampEntry(8, 3));
  std::ofstream(Path("s8.bmp"), std::ios::binary) << RleFile(8, palette, red, 5);
  std::vector<TPaletteEntry> sixteen(palette.begin(), palette.begin() + 16);
  std::ofstream(Path("s4.bmp"), std::ios::binary) << RleFile(4, sixteen, 7, 5);

  test::CliResult r = Run("info " + Path("s8.bmp") + " " + Path("s4.bmp"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("s8.bmp: BMP 8 bits a pixel, 256 palette entries; 4 x 2, 8-bit, 8 bpp"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("s4.bmp: BMP 4 bits a pixel, 16 palette entries; 4 x 2, 4-bit, 4 bpp"),
            std::string::npos)
      << r.out;

  for (const char* output : {"o.bmp", "o.png"}) {
    ASSERT_EQ(Recolour("--swap red:green " + Path("s8.bmp") + " -o " + Path(output)), 0) << err_;
    EXPECT_EQ(err_, "") << output;
    TLoadedFile written;
    LoadByName(Path(output), written);
    EXPECT_EQ(written.image.PixelFormat(), pf8bit) << output;
    EXPECT_EQ(GetPaletteEntryCount(written.image.Palette()), 256u) << output;
    EXPECT_EQ(written.image.Image().Row(1)[0], green) << output;  // the bottom row, swapped
    EXPECT_EQ(written.image.Image().Row(0)[3], 5) << output;
  }
  r = Run("convert " + Path("s4.bmp") + " " + Path("o4.bmp"));
  ASSERT_EQ(r.status, 0) << r.err;
  TBitmap four;
  four.LoadFromFile(Path("o4.bmp"));
  EXPECT_EQ(four.PixelFormat(), pf4bit);
  EXPECT_EQ(four.Image().Row(1)[0], 0x77);
  EXPECT_EQ(four.Image().Row(0)[1], 0x55);

  r = Run("palette " + Path("s4.bmp") + " -o " + Path("p.hex"));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string hex = test::Slurp(dir_ / "p.hex");
  EXPECT_EQ(std::count(hex.begin(), hex.end(), '\n'), 16);  // the table, not the pixels' 2
}

TEST_F(RecolourCli, UsageErrorsExitWith2AndWriteNothing) {
  std::vector<TPaletteEntry> palette;
  SaveSheet(Path("a.bmp"), palette);
  const std::string a = Path("a.bmp");
  // Names the layout lacks may be ramps found in an image without a palette: the palette image
  // says it has no such colours, and nothing is written.
  for (const std::string swap : {"red:pink", "0:13"}) {
    EXPECT_EQ(Recolour("--swap " + swap + " " + a + " -o " + Path("o.bmp")), 1) << swap;
    EXPECT_NE(err_.find("not a pair of colours FROM:TO: " + swap), std::string::npos) << err_;
    EXPECT_FALSE(fs::exists(Path("o.bmp"))) << swap;
  }
  for (const std::string& args :
       {"--swap red " + a + " -o " + Path("o.bmp"),
        "--swap 0:1 " + a + " " + a + " -o " + Path("o.bmp"), "--swap 0:1 " + a,
        a + " -o " + Path("o.bmp"),
        "--swap 0:1 " + a + " -o " + Path("o.bmp") + " -d " + Path("d")}) {
    EXPECT_EQ(Recolour(args), 2) << args;
    EXPECT_FALSE(fs::exists(Path("o.bmp"))) << args;
  }
}

}  // namespace
}  // namespace tinct
