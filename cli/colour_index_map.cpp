/*
 * Builds an 8-bit index map by looking each decoded pixel's colour up in a palette's colours, and
 * fails with one line when visible pixels have colours the palette lacks. ColourIndexMapOf fills
 * the map row by row and counts each unmatched value in an ordered map; UnmatchedLine then ranks
 * those counts by pixels and formats the error, with Plural for the counts.
 */
#include "cli/colour_index_map.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "cli/palette_lut.h"
#include "image/pixel_rows.h"

namespace tinct {

namespace {

// The most colours the line lists; a sprite drawn on another palette may miss hundreds.
constexpr size_t kListed = 8;

std::string Plural(uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// "3 colours are in no entry of mage.gpl: #000000 (700 pixels), ..., and 1 more", most pixels
// first and, among as many, the lower value first, so that the line is the same on every run.
std::string UnmatchedLine(const std::map<uint32_t, uint64_t>& counts,
                          const std::string& paletteName) {
  std::vector<std::pair<uint32_t, uint64_t>> colours(counts.begin(), counts.end());
  // The sort is stable, so colours with equal counts keep the std::map's ascending value order:
  // {#000010: 5, #000001: 5, #FF0000: 9} lists #FF0000, #000001, #000010.
  std::stable_sort(colours.begin(), colours.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::string line =
      Plural(colours.size(), "colour is", "colours are") + " in no entry of " + paletteName + ":";
  for (size_t i = 0; i < colours.size() && i < kListed; ++i) {
    // Eight chars hold '#', six hex digits and the terminating NUL of a 24-bit value.
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%06X", unsigned(colours[i].first));
    line += std::string(i ? ", " : " ") + hex + " (" +
            Plural(colours[i].second, "pixel", "pixels") + ")";
  }
  // Eleven unmatched colours list eight and end ", and 3 more".
  if (colours.size() > kListed)
    line += ", and " + std::to_string(colours.size() - kListed) + " more";
  return line;
}

}  // namespace

void ColourIndexMapOf(const TBitmap& image, const TBitmap* hidden,
                      std::span<const TPaletteEntry> colours, const std::string& paletteName,
                      TBitmap& map) {
  std::unordered_map<uint32_t, uint8_t> first;
  // A uint8_t index reaches only the first 256 entries, and emplace keeps a repeated colour's
  // first index.
  for (size_t i = 0; i < colours.size() && i < 256; ++i) {
    const TPaletteEntry& e = colours[i];
    // The key packs the colour as 0xRRGGBB, so (255, 128, 0) becomes 0xFF8000; lookups hit only
    // when the decoded row values use this layout.
    first.emplace(uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue, uint8_t(i));
  }
  const TBitmapImage& pixels = image.Image();
  const int width = image.Width();
  MakeIndexMap(width, image.Height(), map);
  const RowDecoder decode = SelectRowDecoder(pixels);
  std::vector<uint32_t> row(static_cast<size_t>(width));
  std::map<uint32_t, uint64_t> unmatched;
  for (int y = 0; y < image.Height(); ++y) {
    decode(pixels, pixels.Row(y), 0, width, row.data());
    const uint8_t* mask = hidden ? hidden->Image().Row(y) : nullptr;
    uint8_t* out = map.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      const auto entry = first.find(row[size_t(x)]);
      if (entry != first.end()) {
        out[x] = entry->second;
        continue;
      }
      // An unmatched pixel still gets entry 0, and it is counted unless the mask marks it wholly
      // hidden (255).
      out[x] = 0;
      if (!mask || mask[x] != 255) ++unmatched[row[size_t(x)]];
    }
  }
  // The throw comes only after every row, so the line covers every unmatched colour in the image.
  if (!unmatched.empty()) throw std::runtime_error(UnmatchedLine(unmatched, paletteName));
}

}  // namespace tinct
