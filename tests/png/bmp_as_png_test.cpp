// Every BMP file of the conformance suite that the BMP reader accepts is written as PNG, and
// libpng and our reader read back its colours, palette and indices.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "image/exceptions.h"
#include "tests/png/png_round_trip.h"
#include "tests/support/corpus.h"

namespace tinct {
namespace {

namespace fs = std::filesystem;

// Paths below bmpsuite/ of every file of its folders; none when the suite is missing.
std::vector<std::string> SuiteFiles() {
  std::vector<std::string> names;
  for (const char* folder : {"g", "q", "b"}) {
    std::error_code error;
    for (fs::directory_iterator it(test::kCorpus / "bmpsuite" / folder, error), end;
         !error && it != end; it.increment(error))
      if (it->path().extension() == ".bmp")
        names.push_back(std::string(folder) + "/" + it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class BmpAsPng : public ::testing::TestWithParam<std::string> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BmpAsPng);

TEST_P(BmpAsPng, ReadsBackAlike) {
  TBitmap bitmap;
  try {
    bitmap.LoadFromFile((test::kCorpus / "bmpsuite" / GetParam()).string());
  } catch (const Exception&) {
    return;  // a file the BMP reader refuses has nothing to write
  }
  if (bitmap.Empty()) return;
  TOrbPNG png;
  png.Assign(&bitmap);
  png.Gamma = 0;
  png.StampTime = false;
  png.ModificationTime = {};
  png.RowFilter = rfByImageKind;
  const test::Bytes written = test::SavePng(png);
  test::ExpectLibpngReadsGraphic(png, written);
  test::ExpectReaderGivesGraphicBack(png, written);
}

INSTANTIATE_TEST_SUITE_P(Corpus, BmpAsPng, ::testing::ValuesIn(SuiteFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param.substr(0, info.param.size() - 4);
                           std::replace_if(
                               name.begin(), name.end(),
                               [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
                               '_');
                           return name;
                         });

}  // namespace
}  // namespace tinct
