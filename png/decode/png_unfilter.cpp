/*
 * Reconstructs PNG rows from their filtered bytes for each of the five filter types. UnfilterFixed
 * is the byte-by-byte form, built once per byte distance, and UnfilterScalar picks the build for
 * an image's distance. UnfilterBytes is the reference: UnfilterPlain uses it, and the vector
 * routines use it to finish a row from the first byte a whole vector no longer covers.
 * SelectUnfilter hands the decoder one routine for the image, and UnfilterRoutines lists every
 * routine the machine can run, so each can be checked against UnfilterPlain.
 */
#include "png/decode/png_unfilter.h"

#include <cstring>

#include "png/decode/png_vector.h"
#include "png/png_paeth.h"

namespace tinct {

namespace {

// The same choice as PaethPredictor, with the distances formed without p so that the compiler
// can keep the loop free of branches.
inline uint8_t PaethFast(int a, int b, int c) {
  // pa, pb and pc equal |p - a|, |p - b| and |p - c| for p = a + b - c. pc is formed from the
  // signed values before they are made absolute. Example: a = 10, b = 20, c = 15 gives pa = 5, pb
  // = -5, pc = 0, so c (15) is chosen. Ties prefer a, then b.
  int pa = b - c, pb = a - c, pc = pa + pb;
  pa = pa < 0 ? -pa : pa;
  pb = pb < 0 ? -pb : pb;
  pc = pc < 0 ? -pc : pc;
  const int ab = pa <= pb ? a : b;
  const int abBest = pa <= pb ? pa : pb;
  return uint8_t(abBest <= pc ? ab : c);
}

// Byte by byte, specialised for the distance: what machines without the vector routines run.
template <int Bpp>
bool UnfilterFixed(int filter, const uint8_t* in, uint8_t* out, const uint8_t* above, int length) {
  // The first Bpp bytes have no left neighbour. `head` is clamped for rows shorter than Bpp, and
  // then the second loop of each case does not run.
  const int head = length < Bpp ? length : Bpp;
  switch (filter) {
    case 0:
      if (out != in) std::memcpy(out, in, size_t(length));
      return true;
    case 1:
      for (int i = 0; i < head; ++i) out[i] = in[i];
      for (int i = Bpp; i < length; ++i) out[i] = uint8_t(in[i] + out[i - Bpp]);
      return true;
    case 2:
      for (int i = 0; i < length; ++i) out[i] = uint8_t(in[i] + above[i]);
      return true;
    case 3:
      for (int i = 0; i < head; ++i) out[i] = uint8_t(in[i] + (above[i] >> 1));
      for (int i = Bpp; i < length; ++i)
        out[i] = uint8_t(in[i] + ((int(out[i - Bpp]) + int(above[i])) >> 1));
      return true;
    case 4:
      // With a and c zero the predictor is the byte above.
      for (int i = 0; i < head; ++i) out[i] = uint8_t(in[i] + above[i]);
      for (int i = Bpp; i < length; ++i)
        out[i] = uint8_t(in[i] + PaethFast(out[i - Bpp], above[i], above[i - Bpp]));
      return true;
    default:
      return false;
  }
}

// Any other distance takes the 8-byte build.
TUnfilterRow UnfilterScalar(int bpp) {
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
      return &UnfilterFixed<8>;
  }
}

}  // namespace

// Starts at byte `from`, so out[0..from) must already be reconstructed, because a and c are read
// from `out` and `above`. Reading in[i] before writing out[i] makes `out` == `in` work. Filter 0
// and unknown filters use predictor 0, which copies the input.
void UnfilterBytes(int filter, const uint8_t* in, uint8_t* out, const uint8_t* above, int from,
                   int length, int bpp) {
  for (int i = from; i < length; ++i) {
    const int a = i >= bpp ? out[i - bpp] : 0;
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
    out[i] = uint8_t(in[i] + predictor);
  }
}

// In vector builds the scalar routines are listed by UnfilterRoutines but never selected here.
TUnfilterRow SelectUnfilter(int bpp) {
#if defined(TINCT_X86_VECTORS)
  // Paeth, the costliest filter, keeps its running value in vector lanes and blends on SSE4.1.
  return HasSse41() ? UnfilterSse41(bpp) : UnfilterSse2(bpp);
#else
  return UnfilterScalar(bpp);
#endif
}

std::vector<TUnfilterRoutine> UnfilterRoutines(int bpp) {
  std::vector<TUnfilterRoutine> routines{{"scalar", UnfilterScalar(bpp)}};
#if defined(TINCT_X86_VECTORS)
  routines.push_back({"sse2", UnfilterSse2(bpp)});
  if (HasSse41()) routines.push_back({"sse4.1", UnfilterSse41(bpp)});
#endif
  return routines;
}

bool UnfilterPlain(int filter, const uint8_t* in, uint8_t* out, const uint8_t* above, int length,
                   int bpp) {
  // The range check comes first, so an unknown filter leaves `out` unchanged, as the header
  // promises.
  if (filter < 0 || filter > 4) return false;
  if (filter == 0) {
    if (out != in) std::memcpy(out, in, size_t(length));
    return true;
  }
  UnfilterBytes(filter, in, out, above, 0, length, bpp);
  return true;
}

}  // namespace tinct
