// The window on a layout and a palette file of the user's: the lists it shows, the colours its
// pass swaps through, and the files it refuses at start-up.
#include <QCommandLineParser>
#include <QProcess>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "app/ramp_colours.h"
#include "app/start_up.h"
#include "app_fixtures.h"
#include "image/canvas.h"
#include "image/exceptions.h"
#include "image/palette.h"
#include "png/image_file.h"
#include "png/orb_png.h"
#include "recolour/ramp.h"
#include "recolour/recolour_pass.h"
#include "scripted_platform.h"

namespace tinct {
namespace {

using RGB = std::array<uint8_t, 3>;

// Ramps of six, four and one shade; "trim" has no caption of its own.
constexpr const char* kLayout = "robe ローブ 2-7\ntrim 8-11\nbare 裸 12\n";
// Shade i of the six-shade robe lands on this shade of the four-shade trim.
constexpr int kRobeOnTrim[] = {0, 1, 1, 2, 2, 3};

// The palette file's colour of entry e, and an image palette's: no two alike, none black.
RGB FileColour(int e) {
  return {uint8_t(10 + e), uint8_t(200 - e), uint8_t(3 * e + 1)};
}
RGB ImageColour(int e) {
  return {uint8_t(250 - e), uint8_t(7 * e + 5), uint8_t(100)};
}

QColor Swatch(const QComboBox& list, int index) {
  return list.itemIcon(index).pixmap(16, 16).toImage().pixelColor(8, 8);
}
QColor Opaque(RGB c) {
  return QColor(c[0], c[1], c[2]);
}

class RampsTest : public testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(Layout()) << kLayout;
    WriteHex("file.hex", 20);
    WriteHex("full.hex", 256);
  }

  std::string Layout() const { return dir.Path("layout.txt"); }
  std::string Path(const std::string& name) const { return dir.Path(name); }
  void WriteHex(const std::string& name, int count) const {
    std::ofstream hex(Path(name));
    for (int e = 0; e < count; ++e) {
      const RGB c = FileColour(e);
      char line[16];
      std::snprintf(line, sizeof line, "%02x%02x%02x\n", c[0], c[1], c[2]);
      hex << line;
    }
  }

  // `tinct ARGS`, as far as the command line goes.
  static TStartOptions Parse(QStringList args) {
    QCommandLineParser parser;
    AddStartOptions(parser);
    args.prepend("tinct");
    EXPECT_TRUE(parser.parse(args)) << parser.errorText().toStdString();
    return StartOptionsOf(parser);
  }
  void Start(const QStringList& args) {
    const TStartOptions options = Parse(args);
    ASSERT_TRUE(options.ramps);
    window.form->UseRamps(*options.ramps);
  }

  // A kWidth x 1 sprite whose pixel x shows entry x % entries: an 8-bit BMP whose colour table
  // holds `entries` of ImageColour's colours (written by hand, since a Bitmap saves all 256), or
  // a 24-bit one drawn in FileColour's colours.
  std::string WriteSprite(const std::string& name, bool ownPalette, int entries = 20) const {
    if (!ownPalette) {
      TBitmap b;
      b.SetPixelFormat(pf24bit);
      b.SetWidth(kWidth);
      b.SetHeight(1);
      for (int x = 0; x < kWidth; ++x) {
        const RGB c = FileColour(x % entries);
        b.Canvas().SetPixels(x, 0, MakeColor(c[0], c[1], c[2]));
      }
      b.SaveToFile(Path(name));
      return Path(name);
    }
    std::string bytes;
    const auto put = [&bytes](uint32_t v, int size) {
      for (int i = 0; i < size; ++i) bytes += char(v >> (8 * i));
    };
    const uint32_t offset = 14 + 40 + 4 * uint32_t(entries);
    bytes += "BM";
    put(offset + uint32_t(kWidth), 4);
    put(0, 4);
    put(offset, 4);
    for (const auto& [v, size] : {std::pair{40u, 4},
                                  {uint32_t(kWidth), 4},
                                  {1u, 4},
                                  {1u, 2},
                                  {8u, 2},
                                  {0u, 4},
                                  {0u, 4},
                                  {0u, 4},
                                  {0u, 4},
                                  {uint32_t(entries), 4},
                                  {0u, 4}})
      put(v, size);
    for (int e = 0; e < entries; ++e) {
      const RGB c = ImageColour(e);
      bytes += {char(c[2]), char(c[1]), char(c[0]), 0};
    }
    for (int x = 0; x < kWidth; ++x) bytes += char(x % entries);
    WriteBytes(Path(name), bytes);
    return Path(name);
  }

  static constexpr int kWidth = 40;  // rows of whole 4-byte words
  TTempDir dir;
  TScriptedWindow window;
  TWindowControls& ui = window.ui;
};

// The lists show the layout's ramps under their captions (the key where there is none), each
// with its middle shade as the palette file colours it.
TEST_F(RampsTest, TheListsShowTheLayoutsRamps) {
  struct Case {
    QStringList args;
    std::vector<std::string> captions;
    std::vector<QColor> swatches;  // an invalid colour: a clear swatch
  };
  std::vector<std::string> builtInCaptions;
  std::vector<QColor> builtInMiddles;
  for (int k = 0; k < kRampCount; ++k) {
    builtInCaptions.emplace_back(kRampColours[size_t(k)].caption);
    builtInMiddles.push_back(Opaque(FileColour(RampEntry(k, 6))));
  }
  const QColor clear(0, 0, 0, 0);
  const Case cases[] = {
      {{"--ramps", QString::fromStdString(Layout()), "--palette",
        QString::fromStdString(Path("file.hex"))},
       {"ローブ", "trim", "裸"},
       {Opaque(FileColour(5)), Opaque(FileColour(10)), Opaque(FileColour(12))}},
      // The built-in layout over the file's entries.
      {{"--palette", QString::fromStdString(Path("full.hex"))}, builtInCaptions, builtInMiddles},
      // No colours until an image gives them.
      {{"--ramps", QString::fromStdString(Layout())},
       {"ローブ", "trim", "裸"},
       {clear, clear, clear}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    TScriptedWindow started;
    const TStartOptions options = Parse(c.args);
    ASSERT_TRUE(options.ramps);
    started.form->UseRamps(*options.ramps);
    for (QComboBox* list : {started.ui.cmbBefore, started.ui.cmbAfter}) {
      // "After" ends with the item that opens the colour dialogue.
      const int others = list == started.ui.cmbAfter ? 1 : 0;
      ASSERT_EQ(list->count(), int(c.captions.size()) + others);
      EXPECT_EQ(list->currentIndex(), 0);
      if (others) {
        EXPECT_EQ(list->itemText(list->count() - 1).toStdString(), kOtherColourCaption);
      }
      for (int k = 0; k < list->count() - others; ++k) {
        EXPECT_EQ(list->itemText(k).toStdString(), c.captions[size_t(k)]) << k;
        EXPECT_EQ(Swatch(*list, k), c.swatches[size_t(k)]) << k;
      }
    }
  }
}

// Without a palette file the swatches are the colours of the image in "Before": its own
// palette's, or none for an image without one. The picks stay where they were.
TEST_F(RampsTest, WithoutAPaletteFileTheSwatchesFollowTheOpenedImage) {
  Start({"--ramps", QString::fromStdString(Layout())});
  ui.cmbBefore->setCurrentIndex(1);
  ui.cmbAfter->setCurrentIndex(2);
  const QColor clear(0, 0, 0, 0);
  const std::pair<std::string, std::vector<QColor>> opened[] = {
      {WriteSprite("own.bmp", true),
       {Opaque(ImageColour(5)), Opaque(ImageColour(10)), Opaque(ImageColour(12))}},
      {WriteSprite("short.bmp", true, 11),
       {Opaque(ImageColour(5)), Opaque(ImageColour(10)), clear}},
      {WriteSprite("true.bmp", false), {clear, clear, clear}},
  };
  for (const auto& [name, swatches] : opened) {
    SCOPED_TRACE(name);
    window.form->OpenFile(name);
    for (QComboBox* list : {ui.cmbBefore, ui.cmbAfter})
      for (int k = 0; k < 3; ++k) EXPECT_EQ(Swatch(*list, k), swatches[size_t(k)]) << k;
  }
  EXPECT_EQ(ui.cmbBefore->currentIndex(), 1);
  EXPECT_EQ(ui.cmbAfter->currentIndex(), 2);
  // Only the image without a palette is told of, as it opens: nothing gives its ramps colours.
  EXPECT_EQ(window.messages.shown, std::vector<std::string>{kLayoutWithoutColours});
}

// robe -> trim on a sprite whose pixel x shows entry x % 20. A palette image is swapped through
// its own palette whether or not a palette file is given; a true-colour one through the palette
// file, and without one it is refused, at its opening and at the conversion, rather than compared
// with the palette of an image opened before it.
TEST_F(RampsTest, ThePassTakesTheSameColoursAsTheCommandLine) {
  struct Case {
    const char* what;
    bool ownPalette;
    bool paletteFile;
    bool swaps;
  };
  const Case cases[] = {{"palette image", true, false, true},
                        {"palette image, palette file", true, true, true},
                        {"true colour, palette file", false, true, true},
                        {"true colour", false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TScriptedWindow started;
    QStringList args = {"--ramps", QString::fromStdString(Layout())};
    if (c.paletteFile) args << "--palette" << QString::fromStdString(Path("file.hex"));
    const TStartOptions options = Parse(args);
    ASSERT_TRUE(options.ramps);
    started.form->UseRamps(*options.ramps);
    started.form->OpenFile(WriteSprite("other.bmp", true));  // an image with a palette first
    started.form->OpenFile(WriteSprite("sprite.bmp", c.ownPalette));
    started.ui.cmbBefore->setCurrentIndex(0);  // robe
    started.ui.cmbAfter->setCurrentIndex(1);   // trim
    started.ui.btnChange->click();

    if (!c.swaps) {
      EXPECT_EQ(started.messages.shown, std::vector<std::string>(2, kLayoutWithoutColours));
      EXPECT_TRUE(started.form->ResultBuffer()->Empty());
      continue;
    }
    EXPECT_EQ(started.messages.shown, std::vector<std::string>{kCompletedMessage});
    TBitmap& result = *started.form->ResultBuffer();
    ASSERT_EQ(result.Width(), kWidth);
    for (int x = 0; x < kWidth; ++x) {
      int entry = x % 20;
      if (c.swaps && entry >= 2 && entry <= 7) entry = 8 + kRobeOnTrim[entry - 2];
      const RGB want = c.ownPalette ? ImageColour(entry) : FileColour(entry);
      EXPECT_EQ(result.Canvas().Pixels(x, 0), MakeColor(want[0], want[1], want[2])) << x;
    }
  }
}

// The RGBA example through its palette file and layout, pixel by pixel: the robe's six shades
// become the trim's, and once copied back the trim's four become the gold's three. Every other
// pixel stays.
TEST_F(RampsTest, AnRgbaSpriteIsRecolouredThroughThePaletteFile) {
  const std::string examples = TINCT_SOURCE_DIR "/examples/";
  Start({"--ramps", QString::fromStdString(examples + "mage-ramps.txt"), "--palette",
         QString::fromStdString(examples + "mage.gpl")});
  window.form->OpenFile(examples + "mage.png");
  ASSERT_TRUE(window.messages.shown.empty());

  // mage.gpl's entries 2-7 (robe), 8-11 (trim) and 12-14 (gold).
  const std::vector<RGB> robe = {{54, 22, 76},   {75, 31, 107},  {97, 40, 137},
                                 {118, 49, 168}, {140, 58, 198}, {162, 67, 229}};
  const std::vector<RGB> trim = {{18, 67, 67}, {30, 112, 112}, {42, 157, 157}, {54, 202, 202}};
  const std::vector<RGB> gold = {{99, 81, 18}, {198, 162, 36}, {255, 243, 54}};
  struct Step {
    int from, to;
    const std::vector<RGB>& fromShades;
    std::vector<RGB> toShades;  // what shade i of the source becomes
  };
  const Step steps[] = {
      {0, 1, robe, {trim[0], trim[1], trim[1], trim[2], trim[2], trim[3]}},
      {1, 2, trim, {gold[0], gold[1], gold[1], gold[2]}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.from);
    TBitmap before;
    before.Assign(&ui.imgBefore->Picture().Bitmap());
    ui.cmbBefore->setCurrentIndex(step.from);
    ui.cmbAfter->setCurrentIndex(step.to);
    window.messages.shown.clear();
    ui.btnChange->click();
    EXPECT_EQ(window.messages.shown, std::vector<std::string>{kCompletedMessage});

    TBitmap& after = *window.form->ResultBuffer();
    ASSERT_EQ(after.Width(), before.Width());
    ASSERT_EQ(after.Height(), before.Height());
    int swapped = 0;
    for (int y = 0; y < before.Height(); ++y)
      for (int x = 0; x < before.Width(); ++x) {
        TColor want = before.Canvas().Pixels(x, y);
        for (size_t i = 0; i < step.fromShades.size(); ++i) {
          const RGB& from = step.fromShades[i];
          if (want != MakeColor(from[0], from[1], from[2])) continue;
          const RGB& to = step.toShades[i];
          want = MakeColor(to[0], to[1], to[2]);
          ++swapped;
          break;
        }
        ASSERT_EQ(after.Canvas().Pixels(x, y), want) << x << "," << y;
      }
    EXPECT_GT(swapped, 0);
    ui.btnAtoB->click();
  }

  // Saved as PNG, the result keeps the alpha of the file it came from, through the copy-backs
  // and whatever is opened after the pass; a palette PNG's result is written as it stands.
  TLoadedFile mage;
  LoadByName(examples + "mage.png", mage);
  ASSERT_NE(mage.AlphaMask(), nullptr);
  // A palette PNG with gAMA and a comment, which its result does not carry.
  TOrbPNG slimeFile;
  slimeFile.LoadFromFile(examples + "slime.png");
  slimeFile.Gamma = 0.45455;
  slimeFile.Comment = "a comment";
  slimeFile.SaveToFile(dir.Path("slime.png"));
  window.form->OpenFile(dir.Path("slime.png"));
  const std::string saved = dir.Path("mage-gold.png");
  window.dialogs.answers.push_back(saved);
  ui.btnSave->click();
  TLoadedFile written;
  LoadByName(saved, written);
  ASSERT_NE(written.AlphaMask(), nullptr);
  TBitmap& result = *window.form->ResultBuffer();
  for (int y = 0; y < result.Height(); ++y) {
    ASSERT_EQ(0, std::memcmp(written.AlphaMask()->Image().Row(y), mage.AlphaMask()->Image().Row(y),
                             size_t(result.Width())));
    for (int x = 0; x < result.Width(); ++x)
      ASSERT_EQ(written.image.Canvas().Pixels(x, y), result.Canvas().Pixels(x, y)) << x << "," << y;
  }

  ui.btnChange->click();  // the slime, opened last
  const std::string slime = dir.Path("slime-out.png");
  window.dialogs.answers.push_back(slime);
  ui.btnSave->click();
  TLoadedFile plain;
  LoadByName(slime, plain);
  EXPECT_EQ(plain.AlphaMask(), nullptr);
  EXPECT_EQ(plain.png->Gamma, 0.0);
  EXPECT_EQ(plain.png->Comment, "");
}

// A wholly transparent pixel shows no colour: a swap leaves it, whatever colour it hides, as
// tinct-cli does, while the visible pixels of that colour are swapped.
TEST_F(RampsTest, WhollyTransparentPixelsAreLeftAsTheyAre) {
  const std::string examples = TINCT_SOURCE_DIR "/examples/";
  Start({"--ramps", QString::fromStdString(examples + "mage-ramps.txt"), "--palette",
         QString::fromStdString(examples + "mage.gpl")});
  TOrbPNG mage;
  mage.LoadFromFile(examples + "mage.png");
  const TColor robe = MakeColor(97, 40, 137);  // the robe's third shade
  const TBitmapImage& mask = mage.AlphaBitmap->Image();
  std::vector<std::pair<int, int>> hidden;
  for (int y = 0; y < mage.ImageBitmap->Height() && hidden.size() < 8; ++y) {
    for (int x = 0; x < mage.ImageBitmap->Width() && hidden.size() < 8; ++x) {
      if (mask.Row(y)[x] != 255) continue;
      mage.ImageBitmap->Canvas().SetPixels(x, y, robe);
      hidden.emplace_back(x, y);
    }
  }
  ASSERT_EQ(hidden.size(), 8u);
  mage.SaveToFile(Path("hidden.png"));
  window.form->OpenFile(Path("hidden.png"));
  ui.cmbBefore->setCurrentIndex(0);  // robe
  ui.cmbAfter->setCurrentIndex(1);   // trim
  ui.btnChange->click();
  TBitmap& after = *window.form->ResultBuffer();
  for (const auto& [x, y] : hidden) EXPECT_EQ(after.Canvas().Pixels(x, y), robe) << x << "," << y;
  int visible = 0;
  for (int y = 0; y < after.Height(); ++y) {
    for (int x = 0; x < after.Width(); ++x) {
      if (mask.Row(y)[x] != 255 && after.Canvas().Pixels(x, y) == robe) ++visible;
    }
  }
  EXPECT_EQ(visible, 0);  // every visible pixel of the shade took the trim's
}

// A layout that reaches past the palette of the image opened is told when the pass would need
// it, in the window's words with the layout's line; nothing is converted.
TEST_F(RampsTest, ALayoutPastTheImagesPaletteIsToldAtConvert) {
  Start({"--ramps", QString::fromStdString(Layout())});
  const std::string sprite = WriteSprite("short.bmp", true, 11);
  window.form->OpenFile(sprite);
  ui.btnChange->click();
  ASSERT_EQ(window.messages.shown.size(), 1u);
  const std::string& message = window.messages.shown[0];
  const std::string lead = FormatMessage(kLayoutPastPalette, {""});
  EXPECT_EQ(message.substr(0, lead.size()), lead);
  EXPECT_NE(message.find(Layout() + ":2:"), std::string::npos) << message;
  EXPECT_NE(message.find(sprite), std::string::npos) << message;
  EXPECT_TRUE(window.form->ResultBuffer()->Empty());
  EXPECT_TRUE(ui.Panel_Wait->isHidden());
}

// A layout or palette file that cannot be used stops the program before its window, with one
// line naming the file on stderr and status 2, as tinct-cli's usage errors do.
TEST_F(RampsTest, BadOptionFilesAreRefusedNamingThem) {
  std::ofstream(Path("bad.txt")) << "robe 2-7\ntrim 8-x\n";
  std::ofstream(Path("bad.gpl")) << "GIMP Palette\n1 2\n";
  WriteHex("five.hex", 5);
  const std::pair<QStringList, std::string> cases[] = {
      {{"--ramps", QString::fromStdString(Path("gone.txt"))}, Path("gone.txt")},
      {{"--ramps", QString::fromStdString(Path("bad.txt"))}, Path("bad.txt") + ":2:"},
      {{"--palette", QString::fromStdString(Path("bad.gpl"))}, Path("bad.gpl")},
      // Palettes too short for the layout, the built-in one among them.
      {{"--ramps", QString::fromStdString(Layout()), "--palette",
        QString::fromStdString(Path("five.hex"))},
       Layout() + ":1:"},
      {{"--palette", QString::fromStdString(Path("file.hex"))}, Path("file.hex")},
  };
  for (const auto& [args, named] : cases) {
    SCOPED_TRACE(args.join(' ').toStdString());
    try {
      Parse(args);
      ADD_FAILURE() << "accepted";
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << e.what();
    }
  }

  QProcess tinct;
  tinct.start(TINCT_APP, {"--ramps", QString::fromStdString(Path("bad.txt"))});
  ASSERT_TRUE(tinct.waitForFinished(60000));
  EXPECT_EQ(tinct.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(tinct.exitCode(), 2);
  // Qt may have its own say first; the program's is the last line.
  const std::string said = tinct.readAllStandardError().toStdString();
  const size_t line = said.find("tinct: " + Path("bad.txt") + ":2:");
  ASSERT_NE(line, std::string::npos) << said;
  EXPECT_TRUE(line == 0 || said[line - 1] == '\n') << said;
  EXPECT_EQ(said.find('\n', line), said.size() - 1) << said;
}

}  // namespace
}  // namespace tinct
