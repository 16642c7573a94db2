// The shade map against the comparisons it stands for: the same pixels, bit for bit, in every
// pixel layout, for random images and selections, with and without pixels hidden by alpha; and
// the bits beside a pixel's colour (a 32-bit pixel's fourth byte, what lies outside the masks)
// as the file had them, on either road.
#include <gtest/gtest.h>

#include <random>

#include "fixtures.h"
#include "image/canvas.h"
#include "image/pixel_rows.h"
#include "recolour/recolour_pass.h"
#include "recolour/shade_map.h"
#include "scripted_host.h"

namespace tinct {
namespace {

using test::DispatchMode;
using test::DueFor;
using test::ScriptedHost;

// A handful of colours, so that ramps share colours and chains of rewrites happen; 0x848484 and
// the pure colours survive 15- and 16-bit storage, the others do not.
constexpr TColor kColours[] = {clBlack, clWhite, 0x848484, 0xFF0000, 0x0000FF, 0x123456};
// Colours that any twelve neighbouring bits of 0xRRGGBB tell apart, so that a direct-colour
// pixel is found by one look-up; and colours that no twelve bits do (black and 0x800000 differ in
// bit 23 alone, black and 0x000001 in bit 0 alone), so that it is found by probing.
constexpr TColor kApart[] = {clWhite, 0x848484, 0x123456};
constexpr TColor kCrowding[] = {clBlack, 0x000080, 0x010000, 0x848484};

struct Layout {
  const char* name;
  TPixelFormat format;
  int bits;  // for layouts no pixel format makes: 2-bit, and 32-bit with 10-bit masks
};

// The raw value of a 16- or 32-bit pixel, little-endian.
uint32_t RawPixel(const TBitmapImage& image, int x, int y) {
  const int bytes = image.bitsPerPixel / 8;
  uint32_t v = 0;
  for (int b = 0; b < bytes; ++b) v |= uint32_t(image.Row(y)[x * bytes + b]) << (8 * b);
  return v;
}

std::vector<uint32_t> SpareOfEveryPixel(const TBitmapImage& image) {
  std::vector<uint32_t> out;
  const uint32_t spare = SpareBits(image);
  if (spare == 0) return out;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) out.push_back(RawPixel(image, x, y) & spare);
  return out;
}

// A pixel's bits as they stand in its row: an index, or a raw value read little-endian.
uint32_t PixelValue(const TBitmapImage& image, int x, int y) {
  const int bits = image.bitsPerPixel;
  if (bits >= 8) {
    uint32_t v = 0;
    for (int b = 0; b < bits / 8; ++b) v |= uint32_t(image.Row(y)[x * (bits / 8) + b]) << (8 * b);
    return v;
  }
  const int per = 8 / bits, shift = 8 - bits * (x % per + 1);
  return (image.Row(y)[x / per] >> shift) & ((1u << bits) - 1);
}

// The bytes after the last whole byte of pixels in each row.
std::vector<uint8_t> Padding(const TBitmapImage& image) {
  std::vector<uint8_t> out;
  const size_t used = (size_t(image.width) * size_t(image.bitsPerPixel) + 7) / 8;
  for (int y = 0; y < image.height; ++y)
    out.insert(out.end(), image.Row(y) + used, image.Row(y) + image.stride);
  return out;
}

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

// A random image of the layout: random pixels of `colours`, the row padding and the bits
// beside each colour as a file may leave them (not zero); an indexed one with a random colour
// table, cut to half its length when `shortTable`.
template <typename Pick>
std::unique_ptr<TBitmapImage> RandomImage(const Layout& layout, std::span<const TColor> colours,
                                          std::mt19937& rng, Pick pick, bool shortTable) {
  const int w = 1 + int(pick(37)), h = 1 + int(pick(9));
  auto image = MakeLayout(layout, w, h);
  for (uint8_t& b : image->pixels) b = uint8_t(rng());
  for (TRGBQuad& q : image->colorTable) {
    const TColor c = colours[pick(colours.size())];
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
        WritePixel(*image, x, y, ColorToBgrx(colours[pick(colours.size())]));
      }
    }
  }
  if (image->Indexed() && shortTable) image->colorTable.resize(image->colorTable.size() / 2);
  return image;
}

template <typename Pick>
TPaletteTable RandomTable(std::span<const TColor> colours, Pick pick) {
  TPaletteTable table{};
  for (TPaletteEntry& e : table) {
    const TColor c = colours[pick(colours.size())];
    e = {RedOf(c), GreenOf(c), BlueOf(c), 0};
  }
  return table;
}

// The pixels one pass over `before` leaves, with shade maps of its own or `shared` ones.
TPixelBytes PassResult(const TBitmap& before, const TPaletteTable& table, int source, int target,
                       TShadeMaps* shared = nullptr) {
  ScriptedHost host;
  host.source = source;
  host.target = target;
  host.due = DueFor(DispatchMode::Never);
  TPaletteTable copy = table;
  TRecolourPass pass(host, copy);
  if (shared) pass.ShareShadeMaps(*shared);
  pass.Run(before);
  EXPECT_EQ(host.completions, 1);
  return host.result.Image().pixels;
}

class ShadeMapAgrees : public ::testing::TestWithParam<Layout> {};

TEST_P(ShadeMapAgrees, WithComparingEveryShadeThroughTheCanvas) {
  std::mt19937 rng(7);
  auto pick = [&](size_t n) { return size_t(rng() % n); };
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    using Colours = std::span<const TColor>;
    const Colours colours = round % 4 == 1   ? Colours(kApart)
                            : round % 4 == 3 ? Colours(kCrowding)
                                             : Colours(kColours);
    const TPaletteTable table = RandomTable(colours, pick);
    auto image = RandomImage(GetParam(), colours, rng, pick, round % 3 == 0);
    TBitmap before;
    before.SetImage(std::move(image));

    const int source = int(pick(13)), target = round == 5 ? source : int(pick(13));
    // Every other round, a third of the pixels wholly transparent: they must keep their bits.
    TBitmap hidden;
    hidden.SetImage(MakeImage(pf8bit, before.Width(), before.Height()));
    for (int y = 0; y < before.Height(); ++y)
      for (int x = 0; x < before.Width(); ++x)
        hidden.MutableImage().Row(y)[x] = pick(3) == 0 ? 255 : uint8_t(pick(255));
    const bool masked = round % 2 == 0;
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
      pass.SetHiddenPixels(masked ? &hidden : nullptr);
      pass.Run(before);
      ASSERT_EQ(host.completions, 1);
      results[i++] = host.result.Image().pixels;
      for (int y = 0; masked && y < before.Height(); ++y) {
        for (int x = 0; x < before.Width(); ++x) {
          if (hidden.Image().Row(y)[x] == 255) {
            EXPECT_EQ(PixelValue(host.result.Image(), x, y), PixelValue(before.Image(), x, y));
          }
        }
      }
      EXPECT_EQ(SpareOfEveryPixel(host.result.Image()), SpareOfEveryPixel(before.Image()));
      EXPECT_EQ(Padding(host.result.Image()), Padding(before.Image()));
    }
    EXPECT_EQ(results[1], results[0]) << "whole runs";
    EXPECT_EQ(results[2], results[0]) << "mixed";
  }
}

constexpr Layout kLayouts[] = {
    {"1bit", pf1bit, 1},    {"2bit", pf4bit, 2},    {"4bit", pf4bit, 4},
    {"8bit", pf8bit, 8},    {"15bit", pf15bit, 16}, {"16bit", pf16bit, 16},
    {"24bit", pf24bit, 24}, {"32bit", pf32bit, 32}, {"masked32", pf32bit, 30}};

INSTANTIATE_TEST_SUITE_P(Layouts, ShadeMapAgrees, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// Passes that share their shade maps, as a batch's files do, give each image what a map of its
// own gives it: images one after another that differ only in their layout (15- and 16-bit, 2-
// and 4-bit), only in their colour table, or only in the swap's colours, and images that are
// alike but for their pixels, which take the map made before.
TEST(SharedShadeMaps, GiveEachImageWhatAMapOfItsOwnGives) {
  std::mt19937 rng(11);
  auto pick = [&](size_t n) { return size_t(rng() % n); };
  TShadeMaps shared;
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    using Colours = std::span<const TColor>;
    const Colours colours = round % 2 ? Colours(kCrowding) : Colours(kColours);
    TPaletteTable table = RandomTable(colours, pick);
    const int source = int(pick(13)), target = int(pick(13));
    for (const Layout& layout : kLayouts) {
      SCOPED_TRACE(layout.name);
      std::vector<TRGBQuad> lastTable;
      for (int copy = 0; copy < 3; ++copy) {
        auto image = RandomImage(layout, colours, rng, pick, false);
        if (copy == 1 && image->Indexed()) image->colorTable = lastTable;  // only pixels differ
        lastTable = image->colorTable;
        TBitmap before;
        before.SetImage(std::move(image));
        EXPECT_EQ(PassResult(before, table, source, target, &shared),
                  PassResult(before, table, source, target));
        // The same image once more, the table's colours changed under the swap.
        if (copy == 2) {
          table = RandomTable(colours, pick);
          EXPECT_EQ(PassResult(before, table, source, target, &shared),
                    PassResult(before, table, source, target));
        }
      }
    }
  }
}

// The work copy takes the pixels the walk has not reached from the "Before" image as it goes:
// after a selection that matches nothing, the rest of the image is the "Before" image's still.
TEST(WorkCopy, PixelsPastASelectionThatMatchesNothingStayAsTheyWere) {
  const std::vector<TPaletteEntry> palette = test::DistinctPalette();
  constexpr int kWidth = 203, kHeight = 100;  // more pixels than one run, rows with padding
  for (TPixelFormat format : {pf8bit, pf24bit, pf32bit}) {
    SCOPED_TRACE(int(format));
    std::vector<int> indices;
    for (int i = 0; i < kWidth * kHeight; ++i) indices.push_back(RampEntry(0, i % 13));
    TBitmap before;
    test::MakeIndexed8(before, kWidth, kHeight, palette, indices);
    if (format != pf8bit) {
      TBitmap direct;
      direct.SetPixelFormat(format);
      direct.SetWidth(kWidth);
      direct.SetHeight(kHeight);
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          direct.Canvas().SetPixels(x, y, test::PixelColour(before, x, y));
      before.Assign(&direct);
    }
    ScriptedHost host;
    host.source = 0;
    host.target = 1;
    // A dispatch at the first comparison and after the first run of pixels, where the source
    // becomes a ramp that no pixel shows.
    int64_t changedAt = -1;
    host.due = [&](int64_t ask) { return ask == 0 || ask == 13; };
    host.onDispatch = [&](int n) {
      if (n == 2) {
        host.source = 5;
        changedAt = host.position;
      }
    };
    TPaletteTable table{};
    std::copy(palette.begin(), palette.end(), table.begin());
    TRecolourPass pass(host, table);
    pass.SetSnapshot(false);
    pass.Run(before);
    ASSERT_EQ(host.completions, 1);
    ASSERT_GT(changedAt, 0);
    ASSERT_LT(changedAt, kWidth * kHeight - 1);
    for (int i = 0; i < kWidth * kHeight; ++i) {
      const int x = i % kWidth, y = i / kWidth;
      // The pixel the source changed at is the last of the run: it was compared before.
      const int ramp = i <= changedAt ? 1 : 0;
      ASSERT_EQ(test::PixelColour(host.result, x, y),
                test::EntryColour(palette, RampEntry(ramp, i % 13)))
          << x << "," << y;
    }
    EXPECT_EQ(Padding(host.result.Image()), Padding(before.Image()));
  }
}

}  // namespace
}  // namespace tinct
