// The row routines' vector forms against their plain twins, and the predictor they share.
#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "png/decode/png_unfilter.h"
#include "png/decode/png_vector.h"
#include "png/png_paeth.h"
#include "tests/png/png_test_util.h"

namespace tinct {
namespace {

using test::Bytes;

TEST(RowRoutines, PaethTiesGoLeftThenAbove) {
  EXPECT_EQ(PaethPredictor(7, 7, 7), 7);
  EXPECT_EQ(PaethPredictor(40, 40, 0), 40);   // p 80: pa = pb = 40 < pc = 80
  EXPECT_EQ(PaethPredictor(0, 30, 10), 30);   // p 20: pb = pc = 10 < pa = 20
  EXPECT_EQ(PaethPredictor(20, 10, 30), 10);  // p 0: pa 20, pb 10, pc 30
}

// Every routine this machine runs (the byte-by-byte one and the vector ones) against the plain
// reconstruction: random rows of every filter type and byte distance, of every length up to a few
// vectors and of a 2048-pixel row, in place and into another row. Some rows hold only bytes near
// 0, 128 and 255, where sums wrap and the predictor's ranges meet their ends; in some every byte
// is 7 under a flat row, where Paeth picks the left neighbour all along the row.
TEST(RowRoutines, EveryUnfilterRoutineAgreesWithThePlainOne) {
  std::mt19937 gen(5);
  const uint8_t edges[] = {0, 1, 2, 127, 128, 129, 253, 254, 255};
  enum Kind { kRandom, kNearEdges, kFlat };
  const auto randomRow = [&](int length, Kind kind) {
    Bytes row(size_t(length), 7);
    if (kind == kFlat) return row;
    for (auto& b : row) b = kind == kNearEdges ? edges[gen() % std::size(edges)] : uint8_t(gen());
    return row;
  };
  for (int bpp : {1, 2, 3, 4, 6, 8}) {
    std::vector<int> lengths(72);
    std::iota(lengths.begin(), lengths.end(), 1);
    lengths.push_back(2048 * bpp);
    for (const TUnfilterRoutine& r : UnfilterRoutines(bpp)) {
      SCOPED_TRACE(std::string(r.name) + ", " + std::to_string(bpp) + " bytes a pixel");
      for (int filter = 0; filter <= 4; ++filter) {
        for (int length : lengths) {
          for (Kind kind : {kRandom, kNearEdges, kFlat}) {
            const Bytes in = randomRow(length, kind), above = randomRow(length, kind);
            Bytes want(in.size()), into(in.size()), inPlace = in;
            ASSERT_TRUE(UnfilterPlain(filter, in.data(), want.data(), above.data(), length, bpp));
            ASSERT_TRUE(r.routine(filter, in.data(), into.data(), above.data(), length));
            ASSERT_TRUE(r.routine(filter, inPlace.data(), inPlace.data(), above.data(), length));
            ASSERT_EQ(into, want) << "filter " << filter << ", " << length << " bytes";
            ASSERT_EQ(inPlace, want) << "filter " << filter << ", " << length << " bytes, in place";
          }
        }
      }
      const Bytes row{1, 2, 3, 4};
      Bytes out{9, 9, 9, 9};
      EXPECT_FALSE(r.routine(5, row.data(), out.data(), row.data(), 4));
      EXPECT_EQ(out, (Bytes{9, 9, 9, 9}));
    }
  }
}

// Every RGB and RGBA row routine this machine runs against the plain one, at every pixel count up
// to a few vectors, into rows exactly as long as the pixels.
TEST(RowRoutines, EveryRgbRowRoutineAgreesWithThePlainOne) {
  std::mt19937 gen(7);
  for (bool alpha : {false, true}) {
    const std::vector<TRgbRowRoutine> routines = RgbRowRoutines(alpha);
    for (int pixels = 1; pixels <= 40; ++pixels) {
      Bytes in(size_t(pixels) * (alpha ? 4 : 3));
      for (auto& b : in) b = uint8_t(gen());
      Bytes want(3 * size_t(pixels)), wantMask(static_cast<size_t>(pixels));
      routines.front().routine(in.data(), want.data(), wantMask.data(), pixels);
      EXPECT_EQ(want[0], in[2]);  // blue first
      if (alpha) {
        EXPECT_EQ(wantMask[0], 255 - in[3]);
      }
      for (const TRgbRowRoutine& r : routines) {
        Bytes out(want.size()), mask(wantMask.size());
        r.routine(in.data(), out.data(), mask.data(), pixels);
        EXPECT_EQ(out, want) << r.name << ", " << pixels << " pixels";
        if (alpha) {
          EXPECT_EQ(mask, wantMask) << r.name << ", " << pixels << " pixels";
        }
      }
    }
  }
}

}  // namespace
}  // namespace tinct
