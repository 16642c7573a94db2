// tinct-cli recolour as a user runs it, and its colour names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli/recolour_command.h"
#include "image/canvas.h"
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
