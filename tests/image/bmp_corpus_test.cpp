// Every file of the BMP conformance suite: good files give their reference pixels, the others
// load or are refused with one of the reader's own errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "image/bitmap.h"
#include "image/canvas.h"
#include "image/exceptions.h"
#include "image/stream.h"
#include "tests/support/corpus.h"
#include "tests/support/ppm.h"

namespace tinct {
namespace {

namespace fs = std::filesystem;

const fs::path kSuite = test::kCorpus / "bmpsuite";

// None when the suite is missing: the cases are listed while the program starts, and a throw
// there would take every other test of the program with it.
std::vector<std::string> FilesIn(const char* folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(kSuite / folder, error), end; !error && it != end;
       it.increment(error))
    if (it->path().extension() == ".bmp") names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A checkout without the suite lists no cases; this says so instead, and an empty folder fails.
TEST(BmpCorpus, HoldsEveryFolder) {
  TINCT_SKIP_WITHOUT_CORPUS();
  for (const char* folder : {"g", "q", "b"}) EXPECT_FALSE(FilesIn(folder).empty()) << folder;
}

std::string Printable(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param.substr(0, info.param.size() - 4);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// What every loaded image must survive: reading all pixels, and a save that reads back equal.
void ExpectSavesAndReloads(TBitmap& bitmap) {
  TMemoryStream out;
  bitmap.SaveToStream(out);
  out.SetPosition(0);
  TBitmap again;
  again.LoadFromStream(out);
  ASSERT_EQ(again.Width(), bitmap.Width());
  ASSERT_EQ(again.Height(), bitmap.Height());
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      ASSERT_EQ(again.Canvas().Pixels(x, y), bitmap.Canvas().Pixels(x, y)) << x << "," << y;
}

// The pixels of ref/<refName>.ppm, each channel within `tolerance`.
void ExpectReferencePixels(TBitmap& bitmap, const std::string& refName, int tolerance) {
  test::Ppm ref;
  ASSERT_TRUE(test::ReadPpm((kSuite / "ref" / (refName + ".ppm")).string(), ref));
  ASSERT_EQ(bitmap.Width(), ref.width);
  ASSERT_EQ(bitmap.Height(), ref.height);
  for (int y = 0; y < ref.height; ++y) {
    for (int x = 0; x < ref.width; ++x) {
      const TColor got = bitmap.Canvas().Pixels(x, y);
      const TColor want = ref.ColorAt(x, y);
      for (int shift = 0; shift < 24; shift += 8) {
        const int d = int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF);
        ASSERT_LE(std::abs(d), tolerance) << refName << " at " << x << "," << y;
      }
    }
  }
}

class GoodBmp : public ::testing::TestWithParam<std::string> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GoodBmp);

TEST_P(GoodBmp, MatchesReferencePixels) {
  const std::string name = GetParam();
  TBitmap bitmap;
  bitmap.LoadFromFile((kSuite / "g" / name).string());
  // 5- and 6-bit channels may widen either way; everything else is exact.
  ExpectReferencePixels(bitmap, name.substr(0, name.size() - 4),
                        name.rfind("rgb16", 0) == 0 ? 8 : 0);
  ExpectSavesAndReloads(bitmap);
}

INSTANTIATE_TEST_SUITE_P(Corpus, GoodBmp, ::testing::ValuesIn(FilesIn("g")), Printable);

class QuestionableBmp : public ::testing::TestWithParam<std::string> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(QuestionableBmp);

TEST_P(QuestionableBmp, LoadsOrIsRefusedCleanly) {
  TBitmap bitmap;
  try {
    bitmap.LoadFromFile((kSuite / "q" / GetParam()).string());
  } catch (const EInvalidGraphic& e) {
    EXPECT_STREQ(e.what(), msg::kInvalidBitmap);
    EXPECT_NE(e.Reason(), "");  // the command-line tool says why
    return;
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), msg::kStreamRead);
    EXPECT_NE(e.Reason(), "");
    return;
  }
  ExpectSavesAndReloads(bitmap);
}

INSTANTIATE_TEST_SUITE_P(Corpus, QuestionableBmp, ::testing::ValuesIn(FilesIn("q")), Printable);

// Questionable files that hold a good file's picture in another layout: pixels after a gap that
// bfOffBits steps over, a core header whose colour table has 252 entries, not 256, and colour
// tables of 300 entries, longer than the pixels need.
TEST(QuestionableBmp, LayoutsOfAGoodPictureGiveItsPixels) {
  TINCT_SKIP_WITHOUT_CORPUS();
  const std::pair<const char*, const char*> twins[] = {{"pal8offs", "pal8"},
                                                       {"pal8os2sp", "pal8os2"},
                                                       {"pal8oversizepal", "pal8"},
                                                       {"rgb24largepal", "rgb24"}};
  for (const auto& [file, ref] : twins) {
    SCOPED_TRACE(file);
    TBitmap bitmap;
    bitmap.LoadFromFile((kSuite / "q" / (std::string(file) + ".bmp")).string());
    ExpectReferencePixels(bitmap, ref, 0);
  }
}

class BadBmp : public ::testing::TestWithParam<std::string> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BadBmp);

TEST_P(BadBmp, IsRefusedOrReadSafely) {
  TBitmap bitmap;
  try {
    bitmap.LoadFromFile((kSuite / "b" / GetParam()).string());
  } catch (const EInvalidGraphic& e) {
    EXPECT_STREQ(e.what(), msg::kInvalidBitmap);
    EXPECT_NE(e.Reason(), "");
    EXPECT_TRUE(bitmap.Empty());  // a failed read leaves the Bitmap as it was
    return;
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), msg::kStreamRead);
    EXPECT_NE(e.Reason(), "");
    return;
  }
  ExpectSavesAndReloads(bitmap);
}

INSTANTIATE_TEST_SUITE_P(Corpus, BadBmp, ::testing::ValuesIn(FilesIn("b")), Printable);

}  // namespace
}  // namespace tinct
