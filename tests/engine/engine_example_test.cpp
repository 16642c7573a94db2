// The engine example as committed: the page runs the shader file itself, and the example's
// textures are what tinct-cli lut writes for the hero today.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/cli_fixture.h"

namespace tinct {
namespace {

TEST(EngineExample, ThePageRunsTheShaderFileAsItIs) {
  const std::string page = test::Slurp("examples/engine/preview.html");
  const std::string shader = test::Slurp("examples/engine/palette_swap.frag");
  ASSERT_FALSE(shader.empty());
  const std::string open = "<script type=\"x-shader/x-fragment\" id=\"palette-swap\">";
  const size_t at = page.find(open);
  ASSERT_NE(at, std::string::npos);
  const size_t from = at + open.size();
  const size_t to = page.find("</script>", from);
  ASSERT_NE(to, std::string::npos);
  EXPECT_EQ(page.substr(from, to - from), shader)
      << "copy examples/engine/palette_swap.frag into the page's palette-swap script";
}

class EngineExampleFiles : public test::CliFixture {};

TEST_F(EngineExampleFiles, AreWhatLutWritesForTheHero) {
  const test::CliResult r = Run("lut --from red examples/hero.bmp -o " + Path("lut.png") +
                                " --index " + Path("index.png"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(test::Slurp(Path("lut.png")), test::Slurp("examples/engine/lut.png"))
      << "remake the example with: build/tinct-cli lut --from red examples/hero.bmp "
         "-o examples/engine/lut.png --index examples/engine/index.png";
  EXPECT_EQ(test::Slurp(Path("index.png")), test::Slurp("examples/engine/index.png"));
}

}  // namespace
}  // namespace tinct
