// The engine example as committed: the page runs the shader file itself, and the example's
// textures are what tinct-cli lut writes for the hero today.
#include <gtest/gtest.h>

#include <string>

#include "tests/cli/variant_files.h"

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
  // Read back rather than byte for byte, so that a better compression does not fail it.
  for (const char* name : {"lut.png", "index.png"}) {
    SCOPED_TRACE(name);
    const test::LibpngImage made = test::Decoded(Path(name));
    const test::LibpngImage kept = test::Decoded(std::string("examples/engine/") + name);
    ASSERT_EQ(made.error, "");
    ASSERT_EQ(kept.error, "");
    EXPECT_EQ(kept.colorType, made.colorType);
    EXPECT_EQ(kept.bitDepth, made.bitDepth);
    EXPECT_EQ(kept.width, made.width);
    EXPECT_EQ(kept.height, made.height);
    EXPECT_TRUE(kept.rgba == made.rgba)
        << "remake the example with: build/tinct-cli lut --from red examples/hero.bmp "
           "-o examples/engine/lut.png --index examples/engine/index.png";
  }
}

}  // namespace
}  // namespace tinct
