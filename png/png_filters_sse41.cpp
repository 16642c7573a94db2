// The vector routines built with SSE4.1 (this file alone is compiled with -msse4.1): byte blends
// and lane shifts of one instruction each shorten Paeth's and Average's chains. Called only when
// the processor reports SSE4.1.
#include "png/png_unfilter_vector.h"

namespace tinct {

TUnfilterRow UnfilterSse41(int bpp) {
  return VectorUnfilter(bpp);
}

}  // namespace tinct
