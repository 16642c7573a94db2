/*
 * Composes a sheet of equal-sized tiles. Each tile is enlarged by an integer zoom and placed in a
 * grid of at most kSheetColumns columns, with kSheetGap pixels of gap around and between the
 * tiles. LayOutSheet fixes the geometry. ChooseSheetColours picks a gap colour far from every
 * visible tile colour and, when tiles have transparent pixels, a separate unused key colour for
 * them. DrawSheet then encodes the 24-bit image row by row, and TransparentPixels builds the
 * per-pixel flags the other steps read.
 */
#include "cli/variant_sheet.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <initializer_list>
#include <optional>

#include "image/exceptions.h"
#include "image/pixel_rows.h"
#include "image/size_limits.h"

namespace tinct {

namespace {

// This is every 24-bit colour, and the used flags are indexed by colour directly.
constexpr uint32_t kColourCount = uint32_t(1) << 24;
constexpr uint32_t kMagenta = 0xFF00FF;  // the sprite artist's usual key colour, as 0x00RRGGBB

// Sums squared differences over the three 8-bit channels. The result is at most 3 × 255² = 195075,
// which fits in an int.
int SquaredDistance(uint32_t a, uint32_t b) {
  int sum = 0;
  for (int shift : {0, 8, 16}) {
    const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    sum += d * d;
  }
  return sum;
}

// The gap must stand out: of the colours whose channels take six even steps, the one farthest
// from every colour shown, the greys first so that a tie goes to a neutral one.
std::optional<uint32_t> FarthestColour(const std::vector<uint32_t>& shown) {
  std::vector<uint32_t> candidates;
  // There are six levels, 0, 51, … 255. Greys come first so that, with the strict '>' below, a
  // grey wins a tie against later colours.
  for (uint32_t level = 0; level <= 255; level += 51) candidates.push_back(level * 0x010101);
  for (uint32_t r = 0; r <= 255; r += 51) {
    for (uint32_t g = 0; g <= 255; g += 51)
      for (uint32_t b = 0; b <= 255; b += 51) candidates.push_back(r << 16 | g << 8 | b);
  }
  std::optional<uint32_t> best;
  int bestDistance = 0;
  for (uint32_t candidate : candidates) {
    int nearest = INT_MAX;
    for (uint32_t colour : shown) {
      nearest = std::min(nearest, SquaredDistance(candidate, colour));
      // Once this candidate is no farther away than the best so far, it cannot win, so the
      // remaining shown colours are skipped.
      if (nearest <= bestDistance) break;
    }
    // With nothing shown, nearest stays INT_MAX and the first candidate, black, is chosen. The
    // result is empty only if every candidate is itself a shown colour.
    if (nearest > bestDistance) {
      best = candidate;
      bestDistance = nearest;
    }
  }
  return best;
}

// The first of `preferred` that is not used, else the highest colour that is not, and marks it
// used.
uint32_t TakeFreeColour(std::vector<bool>& used, std::initializer_list<uint32_t> preferred) {
  for (uint32_t colour : preferred) {
    if (!used[colour]) {
      used[colour] = true;
      return colour;
    }
  }
  // Counts down from 0xFFFFFF. The post-decrement test ends after colour 0 without wrapping.
  for (uint32_t colour = kColourCount; colour-- > 0;) {
    if (!used[colour]) {
      used[colour] = true;
      return colour;
    }
  }
  throw Exception("no colour is left for the sheet's gaps: the tiles show every colour");
}

// One side of the sheet: `count` tiles of `tile` pixels enlarged `zoom` times, with gaps.
int SheetSide(int count, int tile, int zoom) {
  // Computes count tiles of tile × zoom pixels plus count + 1 gaps in checked 64-bit arithmetic.
  // For example, 3 tiles of 16 pixels at zoom 2 give 96 + 4 × kSheetGap.
  const auto tiles = CheckedMul(uint64_t(count), uint64_t(tile) * uint64_t(zoom));
  const auto side = tiles ? CheckedAdd(*tiles, uint64_t(count + 1) * kSheetGap) : std::nullopt;
  // Overflow, or a side beyond INT32_MAX, is reported as out of resources.
  if (!side || *side > uint32_t(INT32_MAX)) throw EOutOfResources(msg::kOutOfResources);
  return int(*side);
}

// Where everything goes on the sheet, and which of a tile's pixels are transparent.
struct SheetLayout {
  int count = 0;
  int tileWidth = 0, tileHeight = 0;
  int zoom = 1;
  int columns = 1, rows = 1;
  int width = 0, height = 0;
  // Whether any pixel is transparent: `transparent` has one flag a tile pixel, row by row.
  bool keyed = false;
  const std::vector<bool>* transparent = nullptr;

  bool Transparent(int x, int y) const {
    // The flags are read only when keyed, so a flag vector of another size is never indexed.
    return keyed && (*transparent)[size_t(y) * size_t(tileWidth) + size_t(x)];
  }
  // Where a tile's row starts in a line of the sheet.
  size_t TileStart(int column) const {
    // Skips the left gap, then each earlier column's zoomed tile and the gap after it. Column 2
    // starts at gap + 2 × (tileWidth × zoom + gap).
    return kSheetGap + size_t(column) * (size_t(tileWidth) * zoom + kSheetGap);
  }
};

SheetLayout LayOutSheet(std::span<const TBitmap> tiles, const std::vector<bool>& transparent,
                        int zoom) {
  SheetLayout layout;
  layout.count = int(tiles.size());
  // The first tile sets the size that every other tile must match. No tiles gives a 0×0 tile.
  layout.tileWidth = tiles.empty() ? 0 : tiles[0].Width();
  layout.tileHeight = tiles.empty() ? 0 : tiles[0].Height();
  for (const TBitmap& tile : tiles) {
    if (tile.Width() != layout.tileWidth || tile.Height() != layout.tileHeight)
      throw Exception("the sheet's tiles differ in size");
  }
  layout.zoom = zoom;
  // There is at least one column even with no tiles, so the row division below never divides by
  // zero.
  layout.columns = std::clamp(layout.count, 1, kSheetColumns);
  // Rounds up: with 4 columns, 10 tiles give (10 + 3) / 4 = 3 rows.
  layout.rows = std::max(1, (layout.count + layout.columns - 1) / layout.columns);
  layout.width = SheetSide(layout.columns, layout.tileWidth, zoom);
  layout.height = SheetSide(layout.rows, layout.tileHeight, zoom);
  const size_t tilePixels = size_t(layout.tileWidth) * size_t(layout.tileHeight);
  // Flags of any size other than one per tile pixel are ignored, and all-false flags mean nothing
  // is keyed.
  layout.keyed = transparent.size() == tilePixels &&
                 std::find(transparent.begin(), transparent.end(), true) != transparent.end();
  layout.transparent = &transparent;
  return layout;
}

struct SheetColours {
  uint32_t gap = 0;
  uint32_t key = 0;  // the transparent pixels', the gap's when none is transparent
};

// The gap and the transparent pixels take colours that no tile shows where it is seen.
SheetColours ChooseSheetColours(std::span<const TBitmap> tiles,
                                std::span<const RowDecoder> decoders, const SheetLayout& layout) {
  std::vector<uint32_t> source(static_cast<size_t>(layout.tileWidth));
  std::vector<bool> used(kColourCount);
  std::vector<uint32_t> shown;
  for (size_t k = 0; k < tiles.size(); ++k) {
    const TBitmapImage& pixels = tiles[k].Image();
    for (int y = 0; y < layout.tileHeight; ++y) {
      decoders[k](pixels, pixels.Row(y), 0, layout.tileWidth, source.data());
      for (int x = 0; x < layout.tileWidth; ++x) {
        // Only the low 24 bits count as the colour, so the upper byte never splits one colour into
        // two.
        const uint32_t colour = source[size_t(x)] & 0xFFFFFF;
        // Transparent pixels are not seen on the sheet, so their colours stay free for the gap or
        // the key.
        if (!layout.Transparent(x, y) && !used[colour]) {
          used[colour] = true;
          shown.push_back(colour);
        }
      }
    }
  }
  SheetColours colours;
  const std::optional<uint32_t> farthest = FarthestColour(shown);
  // The farthest colour is at a nonzero distance from every shown colour, so it is never marked
  // used and the gap gets it. With no farthest colour, the highest free one is used instead.
  colours.gap = farthest ? TakeFreeColour(used, {*farthest}) : TakeFreeColour(used, {});
  // The gap is already marked used, so the key always differs from it; magenta is preferred.
  colours.key = layout.keyed ? TakeFreeColour(used, {kMagenta}) : colours.gap;
  return colours;
}

// Each line of the sheet is built once as colours and encoded into as many rows as it repeats.
void DrawSheet(std::span<const TBitmap> tiles, std::span<const RowDecoder> decoders,
               const SheetLayout& layout, const SheetColours& colours, TBitmapImage& out) {
  const RowEncoder encode = SelectRowEncoder(out);
  NearestColor nearest(out.colorTable);
  // Gap rows, and the background of each tile row, come from this line, so tiles cover only their
  // own spans.
  const std::vector<uint32_t> gapLine(size_t(layout.width), colours.gap);
  std::vector<uint32_t> line(static_cast<size_t>(layout.width));
  std::vector<uint32_t> source(static_cast<size_t>(layout.tileWidth));
  int row = 0;
  auto put = [&](const std::vector<uint32_t>& pixels, int times) {
    encode(out, nearest, pixels.data(), 0, layout.width, out.Row(row));
    // Repeated rows are byte copies of the first encoded row, so each distinct line is encoded
    // only once.
    for (int i = 1; i < times; ++i) std::memcpy(out.Row(row + i), out.Row(row), out.stride);
    row += times;
  };

  for (int band = 0; band < layout.rows; ++band) {
    put(gapLine, kSheetGap);
    for (int y = 0; y < layout.tileHeight; ++y) {
      // Reset for every row, so the columns after the last tile in a short final band stay
      // gap-coloured.
      line = gapLine;
      for (int column = 0; column < layout.columns; ++column) {
        const int k = band * layout.columns + column;
        if (k >= layout.count) break;
        const TBitmapImage& pixels = tiles[size_t(k)].Image();
        decoders[size_t(k)](pixels, pixels.Row(y), 0, layout.tileWidth, source.data());
        uint32_t* dest = line.data() + layout.TileStart(column);
        for (int x = 0; x < layout.tileWidth; ++x) {
          const uint32_t colour = layout.Transparent(x, y) ? colours.key : source[size_t(x)];
          // Each source pixel is written zoom times across, and put repeats the line zoom times
          // down.
          dest = std::fill_n(dest, layout.zoom, colour);
        }
      }
      put(line, layout.zoom);
    }
  }
  // The bottom gap, below the last band.
  put(gapLine, kSheetGap);
}

}  // namespace

int SheetZoom(int tileHeight) {
  for (int zoom : {1, 2}) {
    // Returns the smallest zoom, 1 or 2, that brings the tile up to kSheetTileHeight, and 4
    // otherwise. The int64_t keeps the product from overflowing.
    if (int64_t(tileHeight) * zoom >= kSheetTileHeight) return zoom;
  }
  return 4;
}

std::vector<bool> TransparentPixels(const TBitmap& image, const TBitmap& alphaMask) {
  const TBitmapImage& pixels = image.Image();
  const int width = pixels.width;
  const int height = pixels.height;
  std::vector<bool> transparent(size_t(width) * size_t(height));
  // Key-colour transparency: pixels that decode to the resolved transparent colour are flagged.
  if (image.Transparent() && pixels.HasPixels()) {
    const uint32_t key = image.ResolveColor(image.TransparentColor());
    const RowDecoder decode = SelectRowDecoder(pixels);
    std::vector<uint32_t> line(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
      decode(pixels, pixels.Row(y), 0, width, line.data());
      for (int x = 0; x < width; ++x) {
        if (line[size_t(x)] == key) transparent[size_t(y) * size_t(width) + size_t(x)] = true;
      }
    }
  }
  const TBitmapImage& mask = alphaMask.Image();
  // The mask adds pixels whose byte is 255. A mask of another size or bit depth is ignored.
  if (mask.HasPixels() && mask.width == width && mask.height == height && mask.bitsPerPixel == 8) {
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = mask.Row(y);
      for (int x = 0; x < width; ++x) {
        if (row[x] == 255) transparent[size_t(y) * size_t(width) + size_t(x)] = true;
      }
    }
  }
  return transparent;
}

void ComposeSheet(std::span<const TBitmap> tiles, const std::vector<bool>& transparent, int zoom,
                  TBitmap& sheet) {
  const SheetLayout layout = LayOutSheet(tiles, transparent, zoom);
  // The sheet is always 24-bit. Tiles of any format are decoded to colours and encoded into it.
  std::unique_ptr<TBitmapImage> image = MakeImage(pf24bit, layout.width, layout.height);
  std::vector<RowDecoder> decoders;
  for (const TBitmap& tile : tiles) decoders.push_back(SelectRowDecoder(tile.Image()));
  const SheetColours colours = ChooseSheetColours(tiles, decoders, layout);
  DrawSheet(tiles, decoders, layout, colours, *image);
  sheet.Assign(nullptr);
  sheet.SetImage(std::move(image));
  // The key colour is marked transparent only when some tile pixel is transparent.
  if (layout.keyed) {
    sheet.SetTransparentColor(BgrxToColor(colours.key));
    sheet.SetTransparent(true);
  }
}

}  // namespace tinct
