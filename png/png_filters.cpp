/*
 * Reverses PNG row filters in place. SelectUnfilter picks, once per image, an UnfilterFixed
 * instance whose left distance is a compile-time constant, and UnfilterPlain does the same work
 * byte by byte with the distance as an argument, as a reference to check against.
 */
#include "png/png_filters.h"

namespace tinct {

namespace {

// The same choice as PaethPredictor, with the distances formed without p so that the compiler
// can keep the loop free of branches.
inline uint8_t PaethFast(int a, int b, int c) {
  // Since p - a is b - c, p - b is a - c and p - c is their sum, no p is needed; for a=10, b=20,
  // c=15 the distances are 5, 5 and 0, so c wins, as in PaethPredictor.
  int pa = b - c, pb = a - c, pc = pa + pb;
  pa = pa < 0 ? -pa : pa;
  pb = pb < 0 ? -pb : pb;
  pc = pc < 0 ? -pc : pc;
  const int ab = pa <= pb ? a : b;
  const int abBest = pa <= pb ? pa : pb;
  return uint8_t(abBest <= pc ? ab : c);
}

template <int Bpp>
bool UnfilterFixed(int filter, uint8_t* row, const uint8_t* above, int length) {
  switch (filter) {
    case 0:
      return true;
    case 1:
      // The first Bpp bytes have no left neighbour, which counts as zero, so they stay as they
      // are.
      for (int i = Bpp; i < length; ++i) row[i] = uint8_t(row[i] + row[i - Bpp]);
      return true;
    case 2:
      for (int i = 0; i < length; ++i) row[i] = uint8_t(row[i] + above[i]);
      return true;
    case 3: {
      const int head = length < Bpp ? length : Bpp;
      for (int i = 0; i < head; ++i) row[i] = uint8_t(row[i] + (above[i] >> 1));
      for (int i = Bpp; i < length; ++i)
        row[i] = uint8_t(row[i] + ((int(row[i - Bpp]) + int(above[i])) >> 1));
      return true;
    }
    case 4: {
      const int head = length < Bpp ? length : Bpp;
      // With a and c zero the predictor is the byte above.
      for (int i = 0; i < head; ++i) row[i] = uint8_t(row[i] + above[i]);
      for (int i = Bpp; i < length; ++i)
        row[i] = uint8_t(row[i] + PaethFast(row[i - Bpp], above[i], above[i - Bpp]));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

TUnfilterRow SelectUnfilter(int bpp) {
  switch (bpp) {
    case 1:
      return &UnfilterFixed<1>;
    case 2:
      return &UnfilterFixed<2>;
    case 3:
      return &UnfilterFixed<3>;
    case 4:
      return &UnfilterFixed<4>;
    case 6:
      return &UnfilterFixed<6>;
    default:
      // Any other distance, of PNG's 1, 2, 3, 4, 6 and 8 only 8, gets the 8-byte routine.
      return &UnfilterFixed<8>;
  }
}

bool UnfilterPlain(int filter, uint8_t* row, const uint8_t* above, int length, int bpp) {
  if (filter < 0 || filter > 4) return false;
  for (int i = 0; i < length; ++i) {
    const int a = i >= bpp ? row[i - bpp] : 0;
    const int b = above[i];
    const int c = i >= bpp ? above[i - bpp] : 0;
    int predictor = 0;
    switch (filter) {
      case 1:
        predictor = a;
        break;
      case 2:
        predictor = b;
        break;
      case 3:
        predictor = (a + b) / 2;
        break;
      case 4:
        predictor = PaethPredictor(a, b, c);
        break;
      default:
        break;
    }
    row[i] = uint8_t(row[i] + predictor);
  }
  return true;
}

}  // namespace tinct
