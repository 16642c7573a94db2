#include <gtest/gtest.h>

#include <filesystem>

#include "app/file_commands.h"
#include "app/ramp_colours.h"
#include "app_fixtures.h"
#include "image/exceptions.h"
#include "png/image_file.h"
#include "png/orb_png.h"
#include "recolour/recolour_pass.h"
#include "scripted_platform.h"
#include "tests/support/cli_fixture.h"
#include "tests/support/corpus.h"

namespace tinct {
namespace {

// The "Before" view starts each test holding a 5 x 4 image, so that "unchanged" is visible.
class OpenCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    auto start = MakeIndexedBitmap(5, 4);
    ui().imgBefore->Picture().Assign(start.get());
  }
  TfrmMain& form() { return *window.form; }
  TWindowControls& ui() { return window.ui; }
  // Picks `name` in the open dialogue and presses "開く".
  void Open(const std::string& name) {
    window.dialogs.answers.push_back(name);
    ui().btnBefore->click();
  }
  void ExpectBeforeViewSize(int width, int height) {
    EXPECT_EQ(ui().imgBefore->Picture().Width(), width);
    EXPECT_EQ(ui().imgBefore->Picture().Height(), height);
    EXPECT_EQ(ui().imgBefore->size(), QSize(width, height));
  }

  TScriptedWindow window;
  TTempDir dir;
};

// A BMP whose pixel data stop early opens as it always has, the rows it lacks at 0, and the
// window then says how many are missing.
TEST_F(OpenCommandTest, ABmpCutShortOpensAndSaysHowManyRowsItLacks) {
  const std::string name = dir.Path("cut.bmp");
  MakeIndexedBitmap(3, 4)->SaveToFile(name);
  // Rows of 3 pixels take 4 bytes: the last row and a half of the file (the top ones) are cut.
  std::filesystem::resize_file(name, std::filesystem::file_size(name) - 6);
  Open(name);
  ExpectBeforeViewSize(3, 4);
  ASSERT_EQ(window.messages.shown.size(), 1u);
  EXPECT_EQ(window.messages.shown[0], FormatMessage(kPixelDataShort, {name, "4", "2"}));
  const TBitmapImage& shown = ui().imgBefore->Picture().Bitmap().Image();
  EXPECT_EQ(shown.Row(1)[1], 4);  // read
  EXPECT_EQ(shown.Row(1)[2], 0);  // cut off
}

enum class Branch { Bmp, Png, Ignored };

struct ExtensionCase {
  const char* name;  // relative to the test's folder
  Branch branch;
};

class OpenExtensionTest : public OpenCommandTest,
                          public testing::WithParamInterface<ExtensionCase> {};

// Every file holds a valid 3 x 2 BMP, so only the name decides what happens.
TEST_P(OpenExtensionTest, OnlyTheFourExactSpellingsAreRead) {
  const std::string name = dir.Path(GetParam().name);
  std::filesystem::create_directories(std::filesystem::path(name).parent_path());
  MakeIndexedBitmap(3, 2)->SaveToFile(name);

  Open(name);

  ASSERT_EQ(window.dialogs.asked.size(), 1u);
  EXPECT_EQ(window.dialogs.asked[0].filter, form().od.filter);
  switch (GetParam().branch) {
    case Branch::Bmp:
      ExpectBeforeViewSize(3, 2);
      EXPECT_TRUE(window.messages.shown.empty());
      break;
    case Branch::Png:
      // BMP bytes are no PNG: the PNG branch refuses them with its own message.
      ExpectBeforeViewSize(5, 4);
      EXPECT_EQ(window.messages.shown.size(), 1u);
      break;
    case Branch::Ignored:
      // Passed over, with the names that are read.
      ExpectBeforeViewSize(5, 4);
      EXPECT_EQ(window.messages.shown,
                std::vector<std::string>{FileMessage(kCannotOpen, name, kNamesRead)});
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, OpenExtensionTest,
    testing::Values(
        ExtensionCase{"a.bmp", Branch::Bmp}, ExtensionCase{"a.BMP", Branch::Bmp},
        ExtensionCase{".bmp", Branch::Bmp}, ExtensionCase{"a.png.bmp", Branch::Bmp},
        ExtensionCase{"a.png", Branch::Png}, ExtensionCase{"a.PNG", Branch::Png},
        ExtensionCase{"a.Bmp", Branch::Ignored}, ExtensionCase{"a.bMP", Branch::Ignored},
        ExtensionCase{"a.Png", Branch::Ignored}, ExtensionCase{"a.PNG.txt", Branch::Ignored},
        ExtensionCase{"a.bmp~", Branch::Ignored}, ExtensionCase{"noextension", Branch::Ignored},
        ExtensionCase{"dir.bmp/noextension", Branch::Ignored}));

TEST_F(OpenCommandTest, BmpNameHoldingPngDataFailsAndKeepsTheImage) {
  const std::string name = dir.Path("fake.bmp");
  WriteBytes(name, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  Open(name);
  EXPECT_EQ(window.messages.shown,
            std::vector<std::string>{FileMessage(kCannotOpen, name, msg::kInvalidBitmap)});
  ExpectBeforeViewSize(5, 4);
}

TEST_F(OpenCommandTest, MissingFileNamesTheFileAndKeepsTheImage) {
  const std::string name = dir.Path("typed-but-absent.bmp");
  Open(name);
  EXPECT_EQ(window.messages.shown, std::vector<std::string>{FileMessage(
                                       kCannotOpen, name, FormatMessage(msg::kFileOpen, {name}))});
  ExpectBeforeViewSize(5, 4);
}

TEST_F(OpenCommandTest, EmptyBmpFileEmptiesTheViewQuietly) {
  const std::string name = dir.Path("empty.bmp");
  WriteBytes(name, "");
  Open(name);
  EXPECT_TRUE(window.messages.shown.empty());
  ExpectBeforeViewSize(0, 0);
}

// A PNG whose chunks end before its image data decodes to nothing: the user is told why, and the
// "Before" view keeps the picture it had instead of going blank.
TEST_F(OpenCommandTest, PngWithoutImageDataIsReportedAndKeepsTheImage) {
  const std::string whole = dir.Path("whole.png");
  SaveByName(*MakeIndexedBitmap(3, 2), nullptr, whole, {});
  const std::string bytes = test::Slurp(whole);
  const size_t idat = bytes.find("IDAT") - 4;  // the chunk's length field
  const std::pair<const char*, size_t> cuts[] = {
      {"before-idat.png", idat}, {"in-idat-length.png", idat + 2}, {"after-ihdr.PNG", 33}};
  for (const auto& [file, length] : cuts) {
    SCOPED_TRACE(file);
    const std::string name = dir.Path(file);
    WriteBytes(name, bytes.substr(0, length));
    window.messages.shown.clear();
    Open(name);
    EXPECT_EQ(window.messages.shown,
              std::vector<std::string>{FileMessage(kCannotOpen, name, kNoImageData)});
    ExpectBeforeViewSize(5, 4);
  }
  // The whole file still opens, and the save dialogue then offers PNG first.
  window.messages.shown.clear();
  Open(whole);
  EXPECT_TRUE(window.messages.shown.empty());
  ExpectBeforeViewSize(3, 2);
}

// The decoder never checks a chunk's checksum: a file damaged inside a chunk opens as far as it
// reads, and the user is told it is damaged. Every chunk's checksum is checked, not only IDAT's.
TEST_F(OpenCommandTest, APngWithWrongChecksumsOpensAndIsReportedDamaged) {
  const std::string whole = dir.Path("whole.png");
  SaveByName(*MakeIndexedBitmap(3, 2), nullptr, whole, {});
  const std::string bytes = test::Slurp(whole);
  for (const char* chunk : {"IHDR", "IDAT", "IEND"}) {
    SCOPED_TRACE(chunk);
    std::string damaged = bytes;
    const size_t at = damaged.find(chunk);
    const uint32_t length = uint32_t(uint8_t(damaged[at - 2])) << 8 | uint8_t(damaged[at - 1]);
    damaged[at + 4 + length + 3] ^= 1;  // the checksum's last byte
    const std::string name = dir.Path(std::string("damaged-") + chunk + ".png");
    WriteBytes(name, damaged);
    window.messages.shown.clear();
    Open(name);
    EXPECT_EQ(window.messages.shown,
              std::vector<std::string>{FileMessage(kDamagedFile, name, kBadChecksums)});
    ExpectBeforeViewSize(3, 2);
  }
  // A file cut inside its last chunk is not told damaged: what is missing is no wrong checksum.
  const std::string cut = dir.Path("cut-in-iend.png");
  WriteBytes(cut, bytes.substr(0, bytes.size() - 2));
  window.messages.shown.clear();
  Open(cut);
  EXPECT_TRUE(window.messages.shown.empty());
  ExpectBeforeViewSize(3, 2);
  window.messages.shown.clear();
  Open(whole);
  EXPECT_TRUE(window.messages.shown.empty());
}

TEST_F(OpenCommandTest, CancelChangesNothing) {
  window.dialogs.answers.push_back(std::nullopt);
  ui().btnBefore->click();
  EXPECT_EQ(window.dialogs.asked.size(), 1u);
  EXPECT_TRUE(window.messages.shown.empty());
  ExpectBeforeViewSize(5, 4);
}

TEST_F(OpenCommandTest, OpeningLeavesTheResultBufferAlone) {
  form().ResultBuffer()->Assign(MakeIndexedBitmap(7, 1).get());
  const std::string name = dir.Path("next.bmp");
  MakeIndexedBitmap(3, 2)->SaveToFile(name);
  Open(name);
  EXPECT_EQ(form().ResultBuffer()->Width(), 7);
  EXPECT_EQ(ui().cmbBefore->currentIndex(), 0);
}

// What a user does with each file of the PNG conformance suite: open it and convert it. Files
// with reference pixels open at their size and recolour; the corrupt ones, those without image
// data among them, are refused with one message and leave the view as it was.
TEST_F(OpenCommandTest, EverySuitePngOpensIntoTheBeforeViewAndRecolours) {
  TINCT_SKIP_WITHOUT_CORPUS();
  namespace fs = std::filesystem;
  const fs::path suite = test::kCorpus / "pngsuite";
  ui().cmbAfter->setCurrentIndex(4);
  int decodable = 0;
  for (const auto& entry : fs::directory_iterator(suite)) {
    if (entry.path().extension() != ".png") continue;
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    const bool hasReference = fs::exists(suite / "ref" / (name + ".ppm"));
    const int widthBefore = ui().imgBefore->Picture().Width();
    window.messages.shown.clear();
    Open(entry.path().string());
    if (!hasReference) {
      EXPECT_EQ(window.messages.shown.size(), 1u);
      EXPECT_EQ(ui().imgBefore->Picture().Width(), widthBefore);
      continue;
    }
    ++decodable;
    // A file without a palette lists the ramps found in it, and says so at once when it has none;
    // the two files with a wrong checksum (IDAT's, IHDR's) open and are told damaged.
    std::vector<std::string> expected;
    if (!window.messages.shown.empty() && window.messages.shown[0] == kNoRampsFound)
      expected.push_back(kNoRampsFound);
    if (name == "xcsn0g01" || name == "xhdn0g08")
      expected.push_back(FileMessage(kDamagedFile, entry.path().string(), kBadChecksums));
    EXPECT_EQ(window.messages.shown, expected);
    window.messages.shown.clear();
    const TBitmap& opened = ui().imgBefore->Picture().Bitmap();
    ASSERT_FALSE(opened.Empty());
    ui().btnChange->click();
    ASSERT_EQ(window.messages.shown.size(), 1u);
    EXPECT_EQ(window.messages.shown[0].substr(0, std::string(kCompletedMessage).size()),
              kCompletedMessage);
    EXPECT_EQ(form().ResultBuffer()->Width(), opened.Width());
    EXPECT_EQ(form().ResultBuffer()->Height(), opened.Height());
  }
  EXPECT_GT(decodable, 150);
}

class SaveCommandTest : public OpenCommandTest {
 protected:
  void Save(std::optional<std::string> answer) {
    window.dialogs.answers.push_back(std::move(answer));
    ui().btnSave->click();
  }
};

TEST_F(SaveCommandTest, WritesTheResultBufferAsBmp) {
  auto result = MakeIndexedBitmap(4, 3);
  form().ResultBuffer()->Assign(result.get());
  const std::string name = dir.Path("out.bmp");
  Save(name);

  ASSERT_EQ(window.dialogs.asked.size(), 1u);
  EXPECT_EQ(window.dialogs.asked[0].kind, TDialogKind::Save);
  EXPECT_EQ(window.dialogs.asked[0].filter,
            "Windows BMP 画像 (*.bmp)|*.bmp;*.BMP|PNG 画像 (*.png)|*.png;*.PNG");
  EXPECT_TRUE(window.messages.shown.empty());
  TBitmap written;
  written.LoadFromFile(name);
  ASSERT_EQ(written.Width(), 4);
  ASSERT_EQ(written.Height(), 3);
  EXPECT_EQ(written.PixelFormat(), pf8bit);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(written.Canvas().Pixels(x, y), result->Canvas().Pixels(x, y)) << x << "," << y;
}

// A name ending in exactly ".png" or ".PNG" is written as PNG: the result buffer's palette,
// indices and transparent colour as they are; any other name as BMP.
TEST_F(SaveCommandTest, APngNameWritesTheResultBufferAsPng) {
  auto result = MakeIndexedBitmap(5, 3);
  result->SetTransparentColor(PaletteIndexColor(7));
  result->SetTransparent(true);
  form().ResultBuffer()->Assign(result.get());
  const std::pair<const char*, bool> cases[] = {
      {"out.png", true}, {"out.PNG", true}, {"out.Png", false}, {"out.png.bmp", false}};
  for (const auto& [file, png] : cases) {
    SCOPED_TRACE(file);
    const std::string name = dir.Path(file);
    Save(name);
    EXPECT_TRUE(window.messages.shown.empty());
    const std::string bytes = test::Slurp(name);
    ASSERT_EQ(bytes.compare(0, 4, "\x89PNG") == 0, png);
    if (!png) continue;
    TOrbPNG written;
    written.LoadFromFile(name);
    TBitmap& image = *written.ImageBitmap;
    ASSERT_EQ(image.Width(), 5);
    ASSERT_EQ(image.Height(), 3);
    EXPECT_EQ(written.Gamma, 0.0);
    ASSERT_EQ(image.PixelFormat(), pf8bit);
    EXPECT_EQ(GetPaletteEntryCount(image.Palette()), GetPaletteEntryCount(result->Palette()));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(image.Image().Row(y)[x], result->Image().Row(y)[x]) << x << "," << y;
        EXPECT_EQ(image.Canvas().Pixels(x, y), result->Canvas().Pixels(x, y)) << x << "," << y;
      }
    EXPECT_TRUE(image.Transparent());
    EXPECT_EQ(image.TransparentColor(), PaletteIndexColor(7));
  }
}

// The dialogue offers BMP, then PNG, and opens on the format last opened into the "Before" view.
TEST_F(SaveCommandTest, TheDialogueOpensOnTheFormatLastOpened) {
  form().ResultBuffer()->Assign(MakeIndexedBitmap(4, 3).get());
  const std::string bmp = dir.Path("in.bmp"), png = dir.Path("in.png");
  MakeIndexedBitmap(3, 2)->SaveToFile(bmp);
  SaveByName(*MakeIndexedBitmap(3, 2), nullptr, png, {});
  struct Case {
    std::string open;  // empty: nothing opened
    int filter;
    const char* ext;
  };
  const Case cases[] = {{"", 0, "*.bmp"},
                        {png, 1, "*.png"},
                        {dir.Path("broken.png"), 1, "*.png"},  // refused: the PNG stays
                        {bmp, 0, "*.bmp"},
                        {png, 1, "*.png"}};
  WriteBytes(dir.Path("broken.png"), "not a PNG");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.open);
    if (!c.open.empty()) Open(c.open);
    window.dialogs.asked.clear();
    Save(std::nullopt);
    ASSERT_EQ(window.dialogs.asked.size(), 1u);
    const TDialogSpec& dialog = window.dialogs.asked[0];
    EXPECT_EQ(dialog.filter, form().sd.filter);
    EXPECT_EQ(dialog.selectedFilter, c.filter);
    EXPECT_EQ(dialog.defaultExt, c.ext);
  }
}

TEST_F(SaveCommandTest, ReplacesAnExistingFileWithoutAsking) {
  form().ResultBuffer()->Assign(MakeIndexedBitmap(2, 2).get());
  const std::string name = dir.Path("old.bmp");
  WriteBytes(name, "older contents");
  Save(name);
  EXPECT_TRUE(window.messages.shown.empty());
  TBitmap written;
  written.LoadFromFile(name);
  EXPECT_EQ(written.Width(), 2);
}

TEST_F(SaveCommandTest, UnwritableTargetNamesTheFileAndKeepsTheResult) {
  form().ResultBuffer()->Assign(MakeIndexedBitmap(4, 3).get());
  const std::string name = dir.Path("no-such-folder/out.bmp");
  Save(name);
  EXPECT_EQ(window.messages.shown,
            std::vector<std::string>{
                FileMessage(kCannotSave, name, FormatMessage(msg::kFileCreate, {name}))});
  ASSERT_NE(form().ResultBuffer(), nullptr);
  EXPECT_EQ(form().ResultBuffer()->Width(), 4);
  EXPECT_EQ(form().ResultBuffer()->Height(), 3);
  ExpectBeforeViewSize(5, 4);
}

TEST_F(SaveCommandTest, CancelWritesNothing) {
  form().ResultBuffer()->Assign(MakeIndexedBitmap(4, 3).get());
  Save(std::nullopt);
  EXPECT_EQ(window.dialogs.asked.size(), 1u);
  EXPECT_TRUE(window.messages.shown.empty());
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path("")));
}

TEST_F(SaveCommandTest, EmptyResultIsReportedAndNoFileIsWritten) {
  Save(dir.Path("never.bmp"));
  EXPECT_TRUE(window.dialogs.asked.empty());
  EXPECT_EQ(window.messages.shown, std::vector<std::string>{kNothingToSave});
  EXPECT_FALSE(std::filesystem::exists(dir.Path("never.bmp")));
}

}  // namespace
}  // namespace tinct
