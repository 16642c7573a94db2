// tinct-cli as a user runs it: exit statuses, what reaches stdout and stderr, files written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "image/bitmap.h"
#include "image/canvas.h"
#include "png/image_file.h"
#include "tests/support/cli_fixture.h"
#include "tests/support/corpus.h"
#include "tests/support/ppm.h"

namespace tinct {
namespace {

namespace fs = std::filesystem;

using test::CliResult;
using test::Slurp;

// Every case reads the conformance suites.
class Cli : public test::CliFixture {
 protected:
  void SetUp() override {
    CliFixture::SetUp();
    TINCT_SKIP_WITHOUT_CORPUS();
  }

  std::string Good(const std::string& name) const {
    return (test::kCorpus / "bmpsuite/g" / name).string();
  }

  static fs::path PngSuite(const std::string& name) { return test::kCorpus / "pngsuite" / name; }
};

TEST_F(Cli, InfoPrintsOneLineAFileAndGoesOnAfterABadOne) {
  std::ofstream(Path("bad.bmp")) << "not a bitmap at all";
  const CliResult r =
      Run("info " + Good("pal8.bmp") + " " + Path("bad.bmp") + " " + Good("rgb24.bmp"));
  EXPECT_EQ(r.status, 1);
  // The file's own format first, then the image as the open command makes it.
  EXPECT_NE(r.out.find("pal8.bmp: BMP 8 bits a pixel, 252 palette entries; 127 x 64, 8-bit, 8 bpp, "
                       "252 palette entries, opaque"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("rgb24.bmp: BMP 24 bits a pixel, 0 palette entries; 127 x 64, 24-bit, "
                       "24 bpp, 0 palette entries"),
            std::string::npos);
  EXPECT_NE(r.err.find("bad.bmp: ビットマップイメージが不正です"), std::string::npos) << r.err;
}

TEST_F(Cli, InfoJson) {
  const CliResult r = Run("info --json " + Good("pal4.bmp"));
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\"width\": 127, \"height\": 64, \"pixelFormat\": \"4-bit\""),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.front(), '[');
}

TEST_F(Cli, InfoOfAPngAddsWhatTheReaderLearnt) {
  // A "Comment" text put in after the header (its CRC is never checked) ends in CR LF.
  std::string bytes = Slurp(PngSuite("basn0g01.png"));
  const std::string text = "Comment" + std::string(1, '\0') + "drawn by hand \xE9";  // Latin-1
  const std::string length{'\0', '\0', '\0', char(text.size())};
  bytes.insert(33, length + "tEXt" + text + std::string(4, '\0'));
  std::ofstream(Path("commented.png"), std::ios::binary) << bytes;

  struct Case {
    std::string file, line;
  };
  const Case cases[] = {
      {PngSuite("g03n2c08.png").string(),
       "32 x 32, 24-bit, 24 bpp, 0 palette entries, opaque, PNG 24-bit, key 0xFFFFFFFF, "
       "background 0xFFFFFFFF, gamma 0.35, sBIT 0x00000000, resolution 0 x 0 (unit 0)\n"},
      {PngSuite("tbrn2c08.png").string(),
       "transparent 0x00FFFFFF, PNG 24-bit, key 0x00FFFFFF, background 0x000000FF,"},
      {PngSuite("basi3p04.png").string(), "15 palette entries, opaque, PNG 4-bit Adam7,"},
      {PngSuite("bgbn4a08.png").string(),
       "PNG 8-bit greyscale alpha, key 0xFFFFFFFF, "
       "background 0x00000000,"},
      {PngSuite("cdfn2c08.png").string(), "sBIT 0x00040404, resolution 1 x 4 (unit 0)"},
      {Path("commented.png"), "(unit 0), comment \"drawn by hand \u00e9\\r\\n\"\n"},
  };
  for (const Case& c : cases) {
    const CliResult r = Run("info " + c.file);
    EXPECT_EQ(r.status, 0) << c.file << ": " << r.err;
    EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
  }
  // The file's own format comes first: the header's colour type and depth, and its tRNS.
  const std::pair<const char*, const char*> formats[] = {
      {"basn3p02", "PNG colour type 3 (palette), 2-bit samples, 4 palette entries, tRNS none; "},
      {"tbbn3p08",
       "PNG colour type 3 (palette), 8-bit samples, 246 palette entries, tRNS of 1 "
       "palette alphas; "},
      {"basn0g16", "PNG colour type 0 (grey), 16-bit samples, 0 palette entries, tRNS none; "},
      {"basn4a08", "PNG colour type 4 (grey + alpha), 8-bit samples, "},
      {"basn2c16", "PNG colour type 2 (RGB), 16-bit samples, "},
      {"basn6a08", "PNG colour type 6 (RGBA), 8-bit samples, "},
      {"tbrn2c08", "PNG colour type 2 (RGB), 8-bit samples, 0 palette entries, tRNS key; "},
  };
  for (const auto& [file, format] : formats) {
    const std::string name = PngSuite(std::string(file) + ".png").string();
    const CliResult r = Run("info " + name);
    EXPECT_EQ(r.out.rfind(name + ": " + format, 0), 0u) << r.out;
  }
  const CliResult formatJson =
      Run("info --json " + PngSuite("tbbn3p08.png").string() + " " + Good("pal4.bmp"));
  EXPECT_NE(formatJson.out.find("\"format\": {\"type\": \"PNG\", \"colourType\": 3, "
                                "\"bitDepth\": 8, \"paletteEntries\": 246, \"tRNS\": "
                                "\"palette\", \"paletteAlphas\": 1}, \"width\""),
            std::string::npos)
      << formatJson.out;
  EXPECT_NE(formatJson.out.find("\"format\": {\"type\": \"BMP\", \"bitsPerPixel\": 4, "
                                "\"paletteEntries\": 12}"),
            std::string::npos)
      << formatJson.out;

  const CliResult json = Run("info --json " + PngSuite("g03n2c08.png").string());
  EXPECT_NE(json.out.find("\"bitDepth\": 24, \"interlaced\": false, \"greyscale\": false, "
                          "\"alpha\": false"),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("\"gamma\": 0.35"), std::string::npos);
  const CliResult commented = Run("info --json " + Path("commented.png"));
  EXPECT_NE(commented.out.find("\"comment\": \"drawn by hand \u00e9\\r\\n\""), std::string::npos)
      << commented.out;
}

// A PNG goes through the open command's PNG branch and is written as the save command writes it.
TEST_F(Cli, ConvertOfAPngWritesItsPixels) {
  for (const char* name : {"basi2c08", "basn3p04", "basn0g16"}) {
    SCOPED_TRACE(name);
    const CliResult r =
        Run("convert " + PngSuite(std::string(name) + ".png").string() + " " + Path("out.BMP"));
    ASSERT_EQ(r.status, 0) << r.err;
    test::Ppm ref;
    ASSERT_TRUE(test::ReadPpm(PngSuite("ref/" + std::string(name) + ".ppm").string(), ref));
    TBitmap written;
    written.LoadFromFile(Path("out.BMP"));
    ASSERT_EQ(written.Width(), ref.width);
    ASSERT_EQ(written.Height(), ref.height);
    for (int y = 0; y < ref.height; ++y)
      for (int x = 0; x < ref.width; ++x)
        ASSERT_EQ(written.Canvas().Pixels(x, y), ref.ColorAt(x, y)) << x << "," << y;
  }
}

// A PNG whose chunks end before any image data is the input's fault, and the one line says so.
TEST_F(Cli, APngWithoutImageDataIsNamedAsTheCause) {
  const std::string palette = Slurp(PngSuite("basn3p08.png"));
  // A tRNS chunk before PLTE: its CRC is never checked, and the walk ends there.
  const std::string trns = std::string("\0\0\0\1tRNS", 8) + std::string(5, '\0');
  std::ofstream(Path("early-trns.png"), std::ios::binary)
      << palette.substr(0, 33) + trns + palette.substr(33);
  std::ofstream(Path("cut.png"), std::ios::binary) << palette.substr(0, 40);  // in the next chunk
  const std::string inputs[] = {PngSuite("xdtn0g01.png").string(), Path("early-trns.png"),
                                Path("cut.png")};
  for (const std::string& input : inputs) {
    for (const std::string& command : {"convert " + input + " " + Path("o.bmp"),
                                       "recolour --swap 0:4 " + input + " -o " + Path("o.bmp")}) {
      const CliResult r = Run(command);
      EXPECT_EQ(r.status, 1) << command;
      EXPECT_EQ(r.err, input + ": the file holds no image data\n") << command;
      EXPECT_FALSE(fs::exists(Path("o.bmp"))) << command;
    }
  }
}

TEST_F(Cli, ConvertWritesWhatTheSaveCommandWrites) {
  const CliResult r = Run("convert " + Good("pal8os2.bmp") + " " + Path("out.bmp"));
  ASSERT_EQ(r.status, 0) << r.err;
  TBitmap original, written;
  original.LoadFromFile(Good("pal8os2.bmp"));
  written.LoadFromFile(Path("out.bmp"));
  ASSERT_EQ(written.Width(), original.Width());
  for (int y = 0; y < original.Height(); ++y)
    for (int x = 0; x < original.Width(); ++x)
      ASSERT_EQ(written.Canvas().Pixels(x, y), original.Canvas().Pixels(x, y));
  EXPECT_EQ(Slurp(Path("out.bmp")).substr(14, 4),
            std::string("\x0c\0\0\0", 4));  // core header kept
}

// The suite's run-length-encoded files are palette images of their colour tables: written back
// as plain 8- and 4-bit files of the same table, they show the reference pixels.
TEST_F(Cli, RunLengthFilesOfTheSuiteConvertToPaletteFiles) {
  const std::pair<const char*, const char*> files[] = {
      {"pal8rle", "BMP 8 bits a pixel, 252 palette entries; 127 x 64, 8-bit"},
      {"pal4rle", "BMP 4 bits a pixel, 12 palette entries; 127 x 64, 4-bit"}};
  for (const auto& [name, line] : files) {
    const std::string input = Good(std::string(name) + ".bmp");
    CliResult r = Run("info " + input);
    EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
    r = Run("convert " + input + " " + Path("o.bmp"));
    ASSERT_EQ(r.status, 0) << r.err;
    TBitmap written;
    written.LoadFromFile(Path("o.bmp"));
    EXPECT_EQ(GetPaletteEntryCount(written.Palette()), name == std::string("pal8rle") ? 252u : 12u);
    test::Ppm ref;
    ASSERT_TRUE(test::ReadPpm(
        (test::kCorpus / "bmpsuite/ref" / (std::string(name) + ".ppm")).string(), ref));
    for (int y = 0; y < ref.height; ++y)
      for (int x = 0; x < ref.width; ++x)
        ASSERT_EQ(written.Canvas().Pixels(x, y), ref.ColorAt(x, y)) << name << " " << x << "," << y;
  }
}

TEST_F(Cli, Errors) {
  struct Case {
    std::string args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"", 2, ""},
      {"info", 2, ""},
      {"frobnicate x", 2, ""},
      {"convert only-one.bmp", 2, ""},
      {"convert " + Path("missing.bmp") + " " + Path("o.bmp"), 1, "は開けません"},
      {"convert " + Good("pal8.bmp") + " /nonexistent/dir/o.bmp", 1,
       "ファイル /nonexistent/dir/o.bmp を作成できません"},
      {"convert picture.gif " + Path("o.bmp"), 1, "not a .bmp"},
      // An empty image is not saved, as the window's save command refuses it.
      {"convert " + Path("empty.bmp") + " " + Path("o.bmp"), 1, "保存する画像がありません。"},
      {"recolour --swap 0:4 " + Path("empty.bmp") + " -o " + Path("o.bmp"), 1,
       "保存する画像がありません。"},
  };
  std::ofstream(Path("empty.bmp")).close();
  for (const Case& c : cases) {
    const CliResult r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << ": " << r.err;
  }
  EXPECT_FALSE(fs::exists(Path("o.bmp")));
  EXPECT_EQ(Run("--help").status, 0);
  // A refused input is named once, whichever command met it.
  for (const std::string& command : {"convert picture.gif " + Path("o.bmp"),
                                     "recolour --swap 0:4 picture.gif -o " + Path("o.bmp")})
    EXPECT_EQ(Run(command).err, "picture.gif: not a .bmp, .BMP, .png or .PNG file\n") << command;
}

// Needs no corpus: the files are made here.
class CliOutput : public test::CliFixture {};

// An output that names the input, however it is spelt, is refused as -d refuses it, and the
// input keeps its bytes.
TEST_F(CliOutput, NamingTheInputIsRefusedAndTheInputKept) {
  TBitmap sprite;
  sprite.SetPixelFormat(pf8bit);
  sprite.SetWidth(4);
  sprite.SetHeight(2);
  sprite.SaveToFile(Path("s.bmp"));
  std::ofstream(Path("p.gpl")) << "GIMP Palette\n1 2 3\n";
  fs::create_hard_link(Path("s.bmp"), Path("hard.bmp"));
  fs::create_symlink("s.bmp", Path("soft.bmp"));
  const std::string spriteBytes = Slurp(Path("s.bmp"));
  const std::string paletteBytes = Slurp(Path("p.gpl"));
  const std::string in = Path("s.bmp");
  const std::string folder = dir_.filename().string();
  for (const std::string& out :
       {in, Path("./s.bmp"), Path("../" + folder + "/s.bmp"), Path("hard.bmp"), Path("soft.bmp")}) {
    for (const std::string& command :
         {"recolour --swap green:red " + in + " -o " + out, "convert " + in + " " + out}) {
      const CliResult r = Run(command);
      EXPECT_EQ(r.status, 1) << command;
      EXPECT_EQ(r.err, in + ": not written: " + out + " is an input\n") << command;
    }
  }
  const CliResult r = Run("palette " + Path("p.gpl") + " -o " + Path("./p.gpl"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, Path("p.gpl") + ": not written: " + Path("./p.gpl") + " is an input\n");
  EXPECT_EQ(Slurp(Path("s.bmp")), spriteBytes);
  EXPECT_EQ(Slurp(Path("p.gpl")), paletteBytes);
}

// What a user meets in real files is said, not passed over: a refusal's reason, pixel data
// that stop early, a swap that changes nothing, a missing output folder, --riff with another
// kind of file, a PNG cut inside its image data.
TEST_F(CliOutput, SaysWhatIsWrong) {
  TBitmap sprite;
  sprite.SetPixelFormat(pf8bit);
  sprite.SetWidth(4);
  sprite.SetHeight(2);
  sprite.SaveToFile(Path("s.bmp"));
  const std::string bmp = Slurp(Path("s.bmp"));
  std::string bits7 = bmp;
  bits7[28] = 7;
  std::ofstream(Path("bits7.bmp"), std::ios::binary) << bits7;
  std::ofstream(Path("cut.bmp"), std::ios::binary) << bmp.substr(0, bmp.size() - 4);
  std::ofstream(Path("p.gpl")) << "GIMP Palette\n1 2 3\n";
  // A PNG of noise, whose image data hardly compress, cut in their middle.
  TBitmap noise;
  noise.SetPixelFormat(pf8bit);
  noise.SetWidth(64);
  noise.SetHeight(64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) noise.ScanLine(y)[x] = uint8_t((x * 7919 + y * 104729) >> 3);
  SaveByName(noise, nullptr, Path("noise.png"), {});
  const std::string png = Slurp(Path("noise.png"));
  std::ofstream(Path("cut.png"), std::ios::binary) << png.substr(0, png.size() / 2);

  struct Case {
    std::string args;
    int status;
    std::string err;  // the start of stderr
  };
  const Case cases[] = {
      {"info " + Path("bits7.bmp"), 1,
       Path("bits7.bmp") + ": ビットマップイメージが不正です (bit count 7)\n"},
      {"palette " + Path("bits7.bmp") + " -o " + Path("o.gpl"), 1,
       Path("bits7.bmp") + ": ビットマップイメージが不正です (bit count 7)\n"},
      {"info " + Path("cut.bmp"), 0,
       Path("cut.bmp") + ": the pixel data stop early: 1 of 2 rows are missing, left at index 0\n"},
      {"recolour --swap red:red " + Path("s.bmp") + " -o " + Path("o.bmp"), 0,
       Path("s.bmp") + ": the swap red:red changes nothing; written unchanged\n"},
      {"convert " + Path("s.bmp") + " " + Path("none/o.bmp"), 1,
       "ファイル " + Path("none/o.bmp") + " を作成できません (no folder " + Path("none") + ")\n"},
      {"palette " + Path("p.gpl") + " -o " + Path("none/o.gpl"), 1,
       Path("none/o.gpl") + ": cannot be written: no folder " + Path("none") + "\n"},
      {"palette --riff " + Path("p.gpl") + " -o " + Path("o.gpl"), 2,
       "--riff: writes .pal files only, not " + Path("o.gpl")},
      {"info " + Path("cut.png"), 1,
       Path("cut.png") + ": Read Image (PNG): Read Error (the image data end at row "},
  };
  for (const Case& c : cases) {
    const CliResult r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args;
  }
}

TEST_F(Cli, VersionIsTheProjectsAndNeedsNoCommand) {
  const CliResult r = Run("--version");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "tinct-cli " TINCT_VERSION "\n");
}

}  // namespace
}  // namespace tinct
