#pragma once

#include <istream>
#include <string>

namespace tinct {

// Whether every chunk of the PNG file in `in` carries the checksum of its type and data. The
// chunks are walked from the signature to IEND or to where the bytes stop holding a whole chunk;
// a file cut short or no PNG at all is the reader's to tell of and holds here. The decoder
// itself never checks: a file damaged inside a chunk still shows what it holds.
bool PngChecksumsHold(std::istream& in);
// The same for the file `name`; a file that cannot be opened holds.
bool PngChecksumsHold(const std::string& name);

}  // namespace tinct
