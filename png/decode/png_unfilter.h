#pragma once

#include <cstdint>
#include <vector>

namespace tinct {

// Undoes a PNG row filter. `in` holds `length` data bytes as inflated (after the filter-type
// byte), `above` the previous row's reconstructed bytes, all zero for a pass's first row. The
// reconstruction goes to `out`: `in` itself, or an area that overlaps neither `in` nor `above`.
// The left distance in bytes is the routine's own (SelectUnfilter). Answers false for an unknown
// filter type, leaving `out` as it was.
using TUnfilterRow = bool (*)(int filter, const uint8_t* in, uint8_t* out, const uint8_t* above,
                              int length);

// The fastest routine this machine runs for a byte distance of 1 to 8, chosen once per image.
TUnfilterRow SelectUnfilter(int bpp);

// Every routine this machine can run for a byte distance, by name, so that the tests can hold
// each against UnfilterPlain.
struct TUnfilterRoutine {
  const char* name;
  TUnfilterRow routine;
};
std::vector<TUnfilterRoutine> UnfilterRoutines(int bpp);

// The plain reconstruction, byte by byte, that the fast routines must agree with.
bool UnfilterPlain(int filter, const uint8_t* in, uint8_t* out, const uint8_t* above, int length,
                   int bpp);

}  // namespace tinct
