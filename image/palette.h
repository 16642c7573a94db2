#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "image/color.h"

namespace tinct {

// A palette object of 1 to 256 entries. Code that may meet "no palette" holds a null pointer and
// asks through the free functions below, which fail (answer 0) for it as the platform's do.
class TPalette {
 public:
  explicit TPalette(std::span<const TPaletteEntry> entries);

  size_t EntryCount() const { return entries_.size(); }
  std::span<const TPaletteEntry> Entries() const { return entries_; }

  std::unique_ptr<TPalette> Clone() const { return std::make_unique<TPalette>(entries_); }

 private:
  std::vector<TPaletteEntry> entries_;
};

using TPalettePtr = std::unique_ptr<TPalette>;

// CreatePalette: null when the count is not 1 to 256.
TPalettePtr CreatePalette(std::span<const TPaletteEntry> entries);

// GetObject on a palette: its entry count, or 0 for no palette.
size_t GetPaletteEntryCount(const TPalette* palette);

// GetPaletteEntries: copies up to out.size() entries from `start` and answers how many were
// copied; entries the palette does not hold are not handed out, and no palette gives 0.
size_t GetPaletteEntries(const TPalette* palette, size_t start, std::span<TPaletteEntry> out);

}  // namespace tinct
