// The vector routines built with SSE4.1 (this file alone is compiled with -msse4.1): byte blends,
// lane shifts and byte shuffles of one instruction each. Called only when the processor reports
// SSE4.1.
#include "png/decode/png_rows_vector.h"
#include "png/decode/png_unfilter_vector.h"

namespace tinct {

TUnfilterRow UnfilterSse41(int bpp) {
  return VectorUnfilter(bpp);
}

TRgbRow RgbRowSse41(bool alpha) {
  return VectorRgbRow(alpha);
}

}  // namespace tinct
