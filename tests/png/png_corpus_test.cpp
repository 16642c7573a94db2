// Every file of the PNG conformance suite: decodable files give their reference pixels, the
// corrupt ones the outcome listed with the suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "image/canvas.h"
#include "png/orb_png.h"
#include "tests/png/png_round_trip.h"
#include "tests/support/corpus.h"
#include "tests/support/ppm.h"

namespace tinct {
namespace {

namespace fs = std::filesystem;

const fs::path kSuite = test::kCorpus / "pngsuite";

// What the corrupt files give; an empty text means a 0 x 0 image and no exception.
const std::map<std::string, std::string> kCorrupt = {
    {"xs1n0g01", "PNG LoadStream: Not PNG Format"},
    {"xs2n0g01", "PNG LoadStream: Not PNG Format"},
    {"xs4n0g01", "PNG LoadStream: Not PNG Format"},
    {"xs7n0g01", "PNG LoadStream: Not PNG Format"},
    {"xcrn0g04", "PNG LoadStream: Not PNG Format"},
    {"xlfn0g04", "PNG LoadStream: Not PNG Format"},
    {"xc1n0g08", "Read Header(PNG): Error ColorType"},
    {"xc9n2c08", "Read Header(PNG): Error ColorType"},
    {"xd0n2c08", "Read Header(PNG): Error BitDepth"},
    {"xd3n2c08", "Read Header(PNG): Error BitDepth"},
    {"xd9n2c08", "Read Header(PNG): Error BitDepth"},
    {"xdtn0g01", ""},
};

// None when the suite is missing: the cases are listed while the program starts, and a throw
// there would take every other test of the program with it.
std::vector<std::string> SuiteNames() {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(kSuite, error), end; !error && it != end; it.increment(error))
    if (it->path().extension() == ".png") names.push_back(it->path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A checkout without the suite lists no cases; this says so instead, and an empty folder fails.
TEST(PngCorpus, HoldsTheSuite) {
  TINCT_SKIP_WITHOUT_CORPUS();
  EXPECT_FALSE(SuiteNames().empty());
}

class PngSuite : public ::testing::TestWithParam<std::string> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PngSuite);

TEST_P(PngSuite, GivesItsReferencePixelsOrListedOutcome) {
  const std::string name = GetParam();
  const std::string file = (kSuite / (name + ".png")).string();
  TOrbPNG png;
  if (auto it = kCorrupt.find(name); it != kCorrupt.end()) {
    if (it->second.empty()) {
      png.LoadFromFile(file);
      EXPECT_TRUE(png.Empty());
      EXPECT_EQ(png.Width(), 0);
      EXPECT_EQ(png.Height(), 0);
    } else {
      try {
        png.LoadFromFile(file);
        FAIL() << "no exception";
      } catch (const EOrbPNG& e) {
        EXPECT_STREQ(e.what(), it->second.c_str());
      }
    }
    return;
  }
  png.LoadFromFile(file);
  test::Ppm ref;
  ASSERT_TRUE(test::ReadPpm((kSuite / "ref" / (name + ".ppm")).string(), ref));
  // The open command's road: a Bitmap shares the decoded image.
  TBitmap bitmap;
  bitmap.Assign(&png);
  ASSERT_EQ(bitmap.Width(), ref.width);
  ASSERT_EQ(bitmap.Height(), ref.height);
  const TCanvas& canvas = bitmap.Canvas();
  for (int y = 0; y < ref.height; ++y)
    for (int x = 0; x < ref.width; ++x)
      ASSERT_EQ(canvas.Pixels(x, y), ref.ColorAt(x, y)) << name << " at " << x << "," << y;
  if (png.HasAlpha) {
    ASSERT_EQ(png.AlphaBitmap->Width(), ref.width);
    ASSERT_EQ(png.AlphaBitmap->Height(), ref.height);
  }
}

// Every file we read is written again and read back alike, by libpng and by us; written once
// more, it gives the same bytes.
TEST_P(PngSuite, ComesBackThroughOurWriter) {
  const std::string name = GetParam();
  if (kCorrupt.count(name)) return;
  TOrbPNG png;
  png.LoadFromFile((kSuite / (name + ".png")).string());
  png.StampTime = false;
  png.RowFilter = rfByImageKind;
  const test::Bytes written = test::SavePng(png);
  test::ExpectLibpngReadsGraphic(png, written);
  auto back = test::ExpectReaderGivesGraphicBack(png, written);
  EXPECT_EQ(back->ImageBitmap->PixelFormat(), png.ImageBitmap->PixelFormat());
  EXPECT_EQ(back->HasAlpha, png.HasAlpha);
  if (png.HasAlpha) {
    EXPECT_TRUE(test::SamePixels(*back->AlphaBitmap, *png.AlphaBitmap));
  }
  EXPECT_EQ(back->TransparentKey, png.TransparentKey);
  EXPECT_EQ(back->PaletteAlpha, png.PaletteAlpha);
  EXPECT_EQ(back->Greyscale, png.Greyscale);
  EXPECT_EQ(back->Gamma, png.Gamma);
  EXPECT_EQ(back->Comment, png.Comment);
  EXPECT_EQ(back->ModificationTime, png.ModificationTime);
  back->StampTime = false;
  back->RowFilter = rfByImageKind;
  EXPECT_EQ(test::SavePng(*back), written);
}

INSTANTIATE_TEST_SUITE_P(Corpus, PngSuite, ::testing::ValuesIn(SuiteNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace tinct
