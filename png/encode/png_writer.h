#pragma once

#include <span>
#include <vector>

#include "png/png_types.h"

namespace tinct {

class TOrbPNG;
class TStream;

// Writes the graphic as a PNG file (what TOrbPNG's comment lists) with these row filters and
// zlib settings instead of the graphic's own; the chunk size and everything else are the
// graphic's. The image data is deflated a row at a time into IDAT chunks as they fill; nothing
// is written for an empty image. A stream that cannot take the bytes fails with EWriteError.
void WritePng(const TOrbPNG& png, const TPNGCompression& compression, TStream& stream);

// What tinct-cli --best tries: every single filter and the per-row choice, each with zlib's
// strategies, at zlib's highest level and memory.
std::vector<TPNGCompression> BestCompressions();

// Encodes with each candidate in turn and writes the smallest file (the first of equal ones);
// answers its settings. It holds the best encoding so far and the one being tried, which stops
// as soon as it is no smaller.
TPNGCompression WriteSmallestPng(const TOrbPNG& png, TStream& stream,
                                 std::span<const TPNGCompression> candidates);

// The current date and time in Coordinated Universal Time, as tIME holds it.
TPNGTime UtcNow();

}  // namespace tinct
