#pragma once
// Between the filter selection and the vector routines of png_filters_sse2.cpp and
// png_filters_sse41.cpp.

#include "png/png_filters.h"

namespace tinct {

// Reconstructs bytes [from, length) of a row whose bytes before `from` are already in `out`,
// one at a time: the ends of rows that no whole vector covers. `filter` is 1 to 4.
void UnfilterBytes(int filter, const uint8_t* in, uint8_t* out, const uint8_t* above, int from,
                   int length, int bpp);

// The routines for a byte distance of 1, 2, 3, 4, 6 or 8.
TUnfilterRow UnfilterSse2(int bpp);
TUnfilterRow UnfilterSse41(int bpp);

}  // namespace tinct
