// tinct-cli on sprites without a palette file or layout: the ramps found in them, printed,
// written out for --palette and --ramps, and swapped through.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "image/canvas.h"
#include "recolour/ramp_layout.h"
#include "tests/png/png_builder.h"
#include "tests/png/png_written.h"
#include "tests/support/cli_fixture.h"
#include "tests/support/ramp_sprites.h"

namespace tinct {
namespace {

using test::Bytes;

std::string Hex(TColor c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", RedOf(c), GreenOf(c), BlueOf(c));
  return text;
}

// A generated sprite whose ramps the finder finds exactly (checked in the finder's tests).
constexpr uint32_t kSeed = 7;

class FoundRampsCli : public test::CliFixture {
 protected:
  void SetUp() override {
    CliFixture::SetUp();
    sprite_ = test::MakeRampSprite(kSeed);
    Bytes raw;
    for (int y = 0; y < sprite_.height; ++y) {
      raw.push_back(0);
      for (int x = 0; x < sprite_.width; ++x) {
        const TColor c = sprite_.pixels[size_t(y * sprite_.width + x)];
        // Hidden pixels hold a colour of their own, which no ramp may take.
        if (c == clNone) {
          raw.insert(raw.end(), {255, 0, 255, 0});
        } else {
          raw.insert(raw.end(), {RedOf(c), GreenOf(c), BlueOf(c), 255});
        }
      }
    }
    png_ = test::PngBuilder()
               .Header(sprite_.width, sprite_.height, 8, 6)
               .ImageData(test::Deflate(raw))
               .End()
               .bytes();
    Write("sprite.png", png_);
  }

  void Write(const std::string& name, const Bytes& bytes) {
    std::ofstream(Path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  Bytes Read(const std::string& name) {
    const std::string s = test::Slurp(Path(name));
    return Bytes(s.begin(), s.end());
  }

  // The ramps `ramps` printed, by key, without the loose colours' line.
  std::map<std::string, std::vector<std::string>> Printed(const std::string& out) {
    std::map<std::string, std::vector<std::string>> ramps;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string key, colour;
      words >> key;
      if (key == "loose:") continue;
      while (words >> colour) ramps[key].push_back(colour);
    }
    return ramps;
  }

  test::TRampSprite sprite_;
  Bytes png_;
};

TEST_F(FoundRampsCli, PrintsEachRampDarkestFirstThenTheLooseColours) {
  const test::CliResult r = Run("ramps " + Path("sprite.png"));
  ASSERT_EQ(r.status, 0) << r.err;
  const auto printed = Printed(r.out);
  EXPECT_EQ(printed.size(), sprite_.ramps.size()) << r.out;
  for (const std::vector<TColor>& ramp : sprite_.ramps) {
    std::vector<std::string> shades;
    for (TColor c : ramp) shades.push_back(Hex(c));
    EXPECT_TRUE(std::any_of(printed.begin(), printed.end(), [&](const auto& p) {
      return p.second == shades;
    })) << r.out;
  }
  // The last line holds the outline, and never the hidden pixels' colour.
  const std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
  EXPECT_EQ(last.rfind("loose:", 0), 0u) << r.out;
  EXPECT_EQ(r.out.find("#ff00ff"), std::string::npos) << r.out;
}

// The ramps written out read back as a palette file and a layout that swap exactly as the
// found ramps do; and the swap is the ramp swap: shade i of one ramp becomes the matching shade
// of the other, every other pixel and every alpha as it was.
TEST_F(FoundRampsCli, WrittenRampsReadBackToTheSameSwap) {
  const test::CliResult r = Run("ramps " + Path("sprite.png") + " --palette-out " +
                                Path("found.gpl") + " --ramps-out " + Path("found.txt"));
  ASSERT_EQ(r.status, 0) << r.err;
  const TRampLayout layout = LoadRampLayout(Path("found.txt"));
  ASSERT_GE(layout.Count(), 2);
  const std::string from = layout.Ramp(0).key, to = layout.Ramp(layout.Count() - 1).key;
  const std::string swap = " --swap " + from + ":" + to + " " + Path("sprite.png");
  ASSERT_EQ(Run("recolour" + swap + " -o " + Path("found.png")).status, 0);
  const test::CliResult byFiles = Run("recolour --palette " + Path("found.gpl") + " --ramps " +
                                      Path("found.txt") + swap + " -o " + Path("files.png"));
  ASSERT_EQ(byFiles.status, 0) << byFiles.err;
  EXPECT_EQ(Read("found.png"), Read("files.png"));

  const auto printed = Printed(r.out);
  const std::vector<std::string>& a = printed.at(from);
  const std::vector<std::string>& b = printed.at(to);
  const test::LibpngImage in = test::DecodeWithLibpng(png_);
  const test::LibpngImage out = test::DecodeWithLibpng(Read("found.png"));
  ASSERT_EQ(out.rgba.size(), in.rgba.size());
  int swapped = 0;
  for (size_t p = 0; p < in.rgba.size(); p += 4) {
    const TColor c = MakeColor(in.rgba[p], in.rgba[p + 1], in.rgba[p + 2]);
    std::string want = Hex(c);
    const auto shade = std::find(a.begin(), a.end(), want);
    if (in.rgba[p + 3] != 0 && shade != a.end()) {
      want = b[size_t(MatchingShade(int(shade - a.begin()), int(a.size()), int(b.size())))];
      ++swapped;
    }
    EXPECT_EQ(Hex(MakeColor(out.rgba[p], out.rgba[p + 1], out.rgba[p + 2])), want) << p / 4;
    EXPECT_EQ(out.rgba[p + 3], in.rgba[p + 3]);
  }
  EXPECT_GT(swapped, 20);
}

// A palette image keeps the built-in layout unless asked; asked, its found ramps name its own
// entries, and the swap writes indices of its own palette.
TEST_F(FoundRampsCli, APaletteImageSwapsThroughItsFoundRampsWhenAsked) {
  std::vector<TColor> colours;
  for (TColor c : sprite_.pixels) {
    if (c != clNone && std::find(colours.begin(), colours.end(), c) == colours.end())
      colours.push_back(c);
  }
  std::reverse(colours.begin(), colours.end());
  colours.insert(colours.begin(), MakeColor(255, 0, 255));  // entry 0: hidden
  Bytes plte, trns{0}, raw;
  for (TColor c : colours) plte.insert(plte.end(), {RedOf(c), GreenOf(c), BlueOf(c)});
  for (int y = 0; y < sprite_.height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < sprite_.width; ++x) {
      const TColor c = sprite_.pixels[size_t(y * sprite_.width + x)];
      const auto at = c == clNone ? colours.begin() : std::find(colours.begin(), colours.end(), c);
      raw.push_back(uint8_t(at - colours.begin()));
    }
  }
  Write("indexed.png", test::PngBuilder()
                           .Header(sprite_.width, sprite_.height, 8, 3)
                           .Chunk("PLTE", plte)
                           .Chunk("tRNS", trns)
                           .ImageData(test::Deflate(raw))
                           .End()
                           .bytes());
  const test::CliResult listed = Run("ramps " + Path("indexed.png"));
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(Printed(listed.out), Printed(Run("ramps " + Path("sprite.png")).out));
  const auto printed = Printed(listed.out);
  const std::string from = printed.begin()->first, to = std::next(printed.begin())->first;

  const test::CliResult r = Run("recolour --ramps found --swap " + from + ":" + to + " " +
                                Path("indexed.png") + " -o " + Path("out.png"));
  ASSERT_EQ(r.status, 0) << r.err;
  const test::LibpngImage in = test::DecodeWithLibpng(Read("indexed.png"));
  const test::LibpngImage out = test::DecodeWithLibpng(Read("out.png"));
  EXPECT_EQ(out.colorType, 3);
  EXPECT_EQ(out.palette, in.palette);
  const std::vector<std::string>& a = printed.at(from);
  const std::vector<std::string>& b = printed.at(to);
  int swapped = 0;
  for (size_t p = 0; p < in.samples.size(); ++p) {
    const auto& c = in.palette[in.samples[p]];
    std::string want = Hex(MakeColor(c[0], c[1], c[2]));
    if (const auto shade = std::find(a.begin(), a.end(), want); shade != a.end()) {
      want = b[size_t(MatchingShade(int(shade - a.begin()), int(a.size()), int(b.size())))];
      ++swapped;
    }
    const auto& o = out.palette[out.samples[p]];
    EXPECT_EQ(Hex(MakeColor(o[0], o[1], o[2])), want) << p;
  }
  EXPECT_GT(swapped, 20);
  // Without --ramps found the built-in layout names the colours, as ever: none shows here.
  const test::CliResult builtIn =
      Run("recolour --swap red:blue " + Path("indexed.png") + " -o " + Path("built-in.png"));
  EXPECT_EQ(builtIn.status, 0);
  EXPECT_NE(builtIn.err.find("no pixel shows the red ramp"), std::string::npos) << builtIn.err;
}

TEST_F(FoundRampsCli, InfoAndLutUseTheFoundRamps) {
  const auto printed = Printed(Run("ramps " + Path("sprite.png")).out);
  const std::string key = printed.begin()->first;
  const test::CliResult info = Run("info --ramps " + Path("sprite.png"));
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("ramps found " + key + " "), std::string::npos) << info.out;

  const test::CliResult lut =
      Run("lut --from " + key + " " + Path("sprite.png") + " -o " + Path("lut.png"));
  ASSERT_EQ(lut.status, 0) << lut.err;
  const test::LibpngImage table = test::DecodeWithLibpng(Read("lut.png"));
  EXPECT_EQ(table.height, int(printed.size()));  // one row per ramp

  // A swap naming a ramp the sprite does not show is skipped, and said.
  const test::CliResult skipped =
      Run("recolour --swap nothing:" + key + " " + Path("sprite.png") + " -o " + Path("x.png"));
  EXPECT_EQ(skipped.status, 0);
  const std::string said =
      Path("sprite.png") + ": no ramps for nothing:" + key + " among those found (";
  EXPECT_EQ(skipped.err.substr(0, said.size()), said);
  EXPECT_TRUE(skipped.err.ends_with("); written unchanged\n")) << skipped.err;
  EXPECT_EQ(Read("x.png").empty(), false);
}

TEST_F(FoundRampsCli, MoreColoursThanASpriteHasAreRefusedSayingToGiveRamps) {
  Bytes raw;
  for (int y = 0; y < 40; ++y) {
    raw.push_back(0);
    for (int x = 0; x < 40; ++x) raw.insert(raw.end(), {uint8_t(x * 6), uint8_t(y * 6), 9});
  }
  Write("photo.png",
        test::PngBuilder().Header(40, 40, 8, 2).ImageData(test::Deflate(raw)).End().bytes());
  for (const std::string& command :
       {"ramps " + Path("photo.png"),
        "recolour --swap red:blue " + Path("photo.png") + " -o " + Path("x.png")}) {
    const test::CliResult r = Run(command);
    EXPECT_EQ(r.status, 1) << command;
    EXPECT_NE(r.err.find("give --ramps"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace tinct
