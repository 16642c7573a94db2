// The shade map against the comparisons it stands for: the same pixels, bit for bit, in every
// pixel layout, for random images and selections.
#include <gtest/gtest.h>

#include <random>

#include "fixtures.h"
#include "image/canvas.h"
#include "recolour/recolour_pass.h"
#include "scripted_host.h"

namespace tinct {
namespace {

using test::DispatchMode;
using test::DueFor;
using test::ScriptedHost;

// A handful of colours, so that ramps share colours and chains of rewrites happen; 0x848484 and
// the pure colours survive 15- and 16-bit storage, the others do not.
constexpr TColor kColours[] = {clBlack, clWhite, 0x848484, 0xFF0000, 0x0000FF, 0x123456};

struct Layout {
  const char* name;
  TPixelFormat format;
  int bits;  // for layouts no pixel format makes: 2-bit, and 32-bit with 10-bit masks
};

std::unique_ptr<TBitmapImage> MakeLayout(const Layout& l, int w, int h) {
  if (l.bits == 2) {
    auto image = MakeImage(pf4bit, w, h);
    image->bitsPerPixel = 2;
    image->colorTable.resize(4);
    AllocatePixels(*image);
    return image;
  }
  auto image = MakeImage(l.format, w, h);
  if (l.bits == 30) {
    image->format = pfCustom;
    image->compression = kBiBitfields;
    image->masks = {0x3FF00000, 0x000FFC00, 0x000003FF};
  }
  return image;
}

class ShadeMapAgrees : public ::testing::TestWithParam<Layout> {};

TEST_P(ShadeMapAgrees, WithComparingEveryShadeThroughTheCanvas) {
  std::mt19937 rng(7);
  auto pick = [&](size_t n) { return size_t(rng() % n); };
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    TPaletteTable table{};
    for (TPaletteEntry& e : table) {
      const TColor c = kColours[pick(std::size(kColours))];
      e = {RedOf(c), GreenOf(c), BlueOf(c), 0};
    }
    const int w = 1 + int(pick(37)), h = 1 + int(pick(9));
    auto image = MakeLayout(GetParam(), w, h);
    for (TRGBQuad& q : image->colorTable) {
      const TColor c = kColours[pick(std::size(kColours))];
      q = {BlueOf(c), GreenOf(c), RedOf(c), 0};
    }
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (image->Indexed()) {
          // Values past a short colour table read black.
          const uint32_t v = uint32_t(pick(size_t(1) << image->bitsPerPixel));
          const int bits = image->bitsPerPixel, per = 8 / bits, shift = 8 - bits * (x % per + 1);
          uint8_t& b = image->Row(y)[x / per];
          b = uint8_t((b & ~(((1u << bits) - 1) << shift)) | (v << shift));
        } else {
          WritePixel(*image, x, y, ColorToBgrx(kColours[pick(std::size(kColours))]));
        }
      }
    }
    if (image->Indexed() && round % 3 == 0) image->colorTable.resize(image->colorTable.size() / 2);
    TBitmap before;
    before.SetImage(std::move(image));

    const int source = int(pick(13)), target = round == 5 ? source : int(pick(13));
    TPixelBytes results[3];
    int i = 0;
    for (DispatchMode mode :
         {DispatchMode::EveryComparison, DispatchMode::Never, DispatchMode::Irregular}) {
      ScriptedHost host;
      host.source = source;
      host.target = target;
      host.due = DueFor(mode);
      TPaletteTable copy = table;
      TRecolourPass pass(host, copy);
      pass.Run(before);
      ASSERT_EQ(host.completions, 1);
      results[i++] = host.result.Image().pixels;
    }
    EXPECT_EQ(results[1], results[0]) << "whole runs";
    EXPECT_EQ(results[2], results[0]) << "mixed";
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ShadeMapAgrees,
                         ::testing::Values(Layout{"1bit", pf1bit, 1}, Layout{"2bit", pf4bit, 2},
                                           Layout{"4bit", pf4bit, 4}, Layout{"8bit", pf8bit, 8},
                                           Layout{"15bit", pf15bit, 16},
                                           Layout{"16bit", pf16bit, 16},
                                           Layout{"24bit", pf24bit, 24},
                                           Layout{"32bit", pf32bit, 32},
                                           Layout{"masked32", pf32bit, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tinct
