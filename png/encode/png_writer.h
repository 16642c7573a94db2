#pragma once

#include <span>
#include <vector>

#include "png/png_types.h"

namespace tinct {

class TOrbPNG;
class TStream;

// Writes the graphic as a PNG file (what TOrbPNG's comment lists) with these row filters and
// deflate level instead of the graphic's own; the chunk size and everything else are the
// graphic's. The image data is gathered a piece at a time, each piece deflated whole, into IDAT
// chunks as they fill; nothing is written for an empty image. A stream that cannot take the bytes
// fails with EWriteError.
void WritePng(const TOrbPNG& png, const TPNGCompression& compression, TStream& stream);

// What tinct-cli --best tries: every single filter and the per-row choice, at one of libdeflate's
// near-optimal levels (11), and the default file.
std::vector<TPNGCompression> BestCompressions();

// Encodes with each candidate in turn and writes the smallest file (the first of equal ones);
// answers its settings. It holds the best encoding so far and the one being tried, which stops
// as soon as it is no smaller.
TPNGCompression WriteSmallestPng(const TOrbPNG& png, TStream& stream,
                                 std::span<const TPNGCompression> candidates);

// What tinct-cli --best writes: of BestCompressions(), the filter that a fast level deflates
// smallest at the near-optimal level, or the default file where that is smaller; answers its
// settings. The near-optimal levels take many times as long as the default, so only one filter
// goes through one.
TPNGCompression WriteBestPng(const TOrbPNG& png, TStream& stream);

// The current date and time in Coordinated Universal Time, as tIME holds it.
TPNGTime UtcNow();

}  // namespace tinct
