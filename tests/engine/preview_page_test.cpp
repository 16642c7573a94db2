// The example page in headless Chromium: for every row of the table, the pixels its WebGL2
// canvas draws at 1x are those of the file variants writes for that colour.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "tests/cli/variant_files.h"
#include "tests/support/corpus.h"

namespace tinct {
namespace {

namespace fs = std::filesystem;

test::Bytes FromHex(const std::string& hex) {
  test::Bytes out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

struct PageCase {
  const char* name;
  const char* sprite;  // under the test's folder
  const char* from;
  int fromIndex;
  const char* pictures;          // rows the page also sends as pictures, kept in TINCT_PICTURES_DIR
  const char* corpus = nullptr;  // a file of the PNG suite, copied in as `sprite`
};

void PrintTo(const PageCase& c, std::ostream* out) {
  *out << c.sprite << " from " << c.from;
}

class PreviewPage : public test::CliFixture, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PreviewPage, DrawsEachRowAsVariantsWritesIt) {
  const PageCase& c = GetParam();
  fs::copy_file("examples/hero.bmp", Path("hero.bmp"));
  test::WriteAlphaSprite(Path("alpha.png"));
  fs::copy_file("examples/engine/preview.html", Path("preview.html"));
  const std::string sprite = Path(c.sprite);
  if (c.corpus) {
    TINCT_SKIP_WITHOUT_CORPUS();
    fs::copy_file(test::kCorpus / "pngsuite" / c.corpus, sprite);
  }
  test::CliResult r = Run(std::string("lut --from ") + c.from + " " + sprite + " -o " +
                          Path("lut.png") + " --index " + Path("index.png"));
  ASSERT_EQ(r.status, 0) << r.err;
  r = Run(std::string("variants --from ") + c.from + " " + sprite + " -d " + Path("v"));
  ASSERT_EQ(r.status, 0) << r.err;

  const std::string page = "python3 tests/engine/run_page.py " + dir_.string() +
                           " preview.html 'zoom=4&pictures=" + c.pictures + "' " + Path("sent") +
                           " 120 >" + Path("page.log") + " 2>&1";
  ASSERT_EQ(std::system(page.c_str()), 0) << test::Slurp(Path("page.log"));

  std::istringstream rows(test::Slurp(Path("sent/rows.txt")));
  int k = 0;
  for (std::string line; std::getline(rows, line); ++k) {
    const std::string variant = test::VariantFile(sprite, Path("v"), k, c.fromIndex);
    SCOPED_TRACE(variant);
    std::istringstream fields(line);
    int row = -1;
    std::string hex;
    fields >> row >> hex;
    ASSERT_EQ(row, k);
    const test::Rgba expected = test::Shown(variant);
    const test::Bytes drawn = FromHex(hex);
    ASSERT_EQ(drawn.size(), expected.pixels.size());
    for (size_t p = 0; p < drawn.size(); ++p) {
      // A wholly transparent pixel shows no colour: variants leave its own, the table has the
      // swapped one, and neither is seen.
      if (p % 4 != 3 && expected.pixels[p | 3] == 0) continue;
      ASSERT_EQ(int(drawn[p]), int(expected.pixels[p]))
          << "pixel " << p / 4 % size_t(expected.width) << "," << p / 4 / size_t(expected.width)
          << " sample " << p % 4;
    }
  }
  EXPECT_EQ(k, kRampCount);

  // The page's own pictures of a few rows, for the README.
  const fs::path keep = fs::path(TINCT_PICTURES_DIR) / c.name;
  fs::create_directories(keep);
  for (const auto& entry : fs::directory_iterator(Path("sent")))
    if (entry.path().extension() == ".png")
      fs::copy_file(entry.path(), keep / entry.path().filename(),
                    fs::copy_options::overwrite_existing);
}

INSTANTIATE_TEST_SUITE_P(
    Sprites, PreviewPage,
    ::testing::Values(PageCase{"Hero", "hero.bmp", "red", 4, "red,sky-blue,green,grey"},
                      PageCase{"PaletteAlphas", "alpha.png", "red", 4, "red,sky-blue"},
                      // Each pixel's alpha in the index map instead of the table.
                      PageCase{"PixelAlphas", "ga.png", "grey", 10, "", "basn4a08.png"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tinct
