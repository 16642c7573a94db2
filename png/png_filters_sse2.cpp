// The vector routines on SSE2, which every x86-64 processor has.
#include "png/png_unfilter_vector.h"

namespace tinct {

TUnfilterRow UnfilterSse2(int bpp) {
  return VectorUnfilter(bpp);
}

}  // namespace tinct
