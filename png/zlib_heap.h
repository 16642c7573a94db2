#pragma once

#include <zlib.h>

#include <cstdlib>

namespace tinct {

// zlib's allocation and release routines: the program heap's, blocks not cleared.
inline voidpf ZlibHeapAlloc(voidpf, uInt items, uInt size) {
  return std::malloc(size_t(items) * size);
}

inline void ZlibHeapFree(voidpf, voidpf address) {
  std::free(address);
}

}  // namespace tinct
