#pragma once
// The row routines on 16-byte vectors of png_vector_sse2.cpp and png_vector_sse41.cpp, and what
// they share with the plain ones. Only x86-64 builds have the vector routines (TINCT_X86_VECTORS).

#include <cstdint>
#include <vector>

#include "png/decode/png_unfilter.h"

namespace tinct {

// Reconstructs bytes [from, length) of a row whose bytes before `from` are already in `out`,
// one at a time: the ends of rows that no whole vector covers. `filter` is 1 to 4.
void UnfilterBytes(int filter, const uint8_t* in, uint8_t* out, const uint8_t* above, int from,
                   int length, int bpp);

// Turns `pixels` pixels of 8-bit RGB, or of 8-bit RGBA, at `in` into the bitmap's blue, green,
// red at `out`; RGBA also gives each pixel's mask byte, 255 - alpha, at `alpha`.
using TRgbRow = void (*)(const uint8_t* in, uint8_t* out, uint8_t* alpha, int pixels);

// Every RGB row routine this machine runs, by name, the plain one first, so that the tests can
// hold each against it.
struct TRgbRowRoutine {
  const char* name;
  TRgbRow routine;
};
std::vector<TRgbRowRoutine> RgbRowRoutines(bool alpha);

// The routines for a byte distance of 1, 2, 3, 4, 6 or 8, and for RGB (false) or RGBA (true).
TUnfilterRow UnfilterSse2(int bpp);
TUnfilterRow UnfilterSse41(int bpp);
TRgbRow RgbRowSse2(bool alpha);
TRgbRow RgbRowSse41(bool alpha);

inline bool HasSse41() {
#if defined(TINCT_X86_VECTORS)
  static const bool has = __builtin_cpu_supports("sse4.1");
  return has;
#else
  return false;
#endif
}

}  // namespace tinct
