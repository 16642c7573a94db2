// The vector routines on SSE2, which every x86-64 processor has.
#include "png/decode/png_rows_vector.h"
#include "png/decode/png_unfilter_vector.h"

namespace tinct {

TUnfilterRow UnfilterSse2(int bpp) {
  return VectorUnfilter(bpp);
}

TRgbRow RgbRowSse2(bool alpha) {
  return VectorRgbRow(alpha);
}

}  // namespace tinct
