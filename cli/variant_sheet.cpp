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

constexpr uint32_t kColourCount = uint32_t(1) << 24;
constexpr uint32_t kMagenta = 0xFF00FF;  // the sprite artist's usual key colour, as 0x00RRGGBB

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
  for (uint32_t level = 0; level <= 255; level += 51) candidates.push_back(level * 0x010101);
  for (uint32_t r = 0; r <= 255; r += 51)
    for (uint32_t g = 0; g <= 255; g += 51)
      for (uint32_t b = 0; b <= 255; b += 51) candidates.push_back(r << 16 | g << 8 | b);
  std::optional<uint32_t> best;
  int bestDistance = 0;
  for (uint32_t candidate : candidates) {
    int nearest = INT_MAX;
    for (uint32_t colour : shown) {
      nearest = std::min(nearest, SquaredDistance(candidate, colour));
      if (nearest <= bestDistance) break;
    }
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
  const auto tiles = CheckedMul(uint64_t(count), uint64_t(tile) * uint64_t(zoom));
  const auto side = tiles ? CheckedAdd(*tiles, uint64_t(count + 1) * kSheetGap) : std::nullopt;
  if (!side || *side > uint32_t(INT32_MAX)) throw EOutOfResources(msg::kOutOfResources);
  return int(*side);
}

}  // namespace

int SheetZoom(int tileHeight) {
  for (int zoom : {1, 2}) {
    if (int64_t(tileHeight) * zoom >= kSheetTileHeight) return zoom;
  }
  return 4;
}

std::vector<bool> TransparentPixels(const TBitmap& image, const TBitmap& alphaMask) {
  const TBitmapImage& pixels = image.Image();
  const int width = pixels.width;
  const int height = pixels.height;
  std::vector<bool> transparent(size_t(width) * size_t(height));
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
  const int count = int(tiles.size());
  const int tileWidth = tiles.empty() ? 0 : tiles[0].Width();
  const int tileHeight = tiles.empty() ? 0 : tiles[0].Height();
  for (const TBitmap& tile : tiles) {
    if (tile.Width() != tileWidth || tile.Height() != tileHeight)
      throw Exception("the sheet's tiles differ in size");
  }
  const size_t tilePixels = size_t(tileWidth) * size_t(tileHeight);
  const bool keyed = transparent.size() == tilePixels &&
                     std::find(transparent.begin(), transparent.end(), true) != transparent.end();
  auto isTransparent = [&](int x, int y) {
    return keyed && transparent[size_t(y) * size_t(tileWidth) + size_t(x)];
  };

  const int columns = std::clamp(count, 1, kSheetColumns);
  const int rows = std::max(1, (count + columns - 1) / columns);
  const int width = SheetSide(columns, tileWidth, zoom);
  const int height = SheetSide(rows, tileHeight, zoom);
  std::unique_ptr<TBitmapImage> image = MakeImage(pf24bit, width, height);
  TBitmapImage& out = *image;

  // The gap and the transparent pixels take colours that no tile shows where it is seen.
  std::vector<RowDecoder> decoders;
  std::vector<uint32_t> source(static_cast<size_t>(tileWidth));
  std::vector<bool> used(kColourCount);
  std::vector<uint32_t> shown;
  for (const TBitmap& tile : tiles) {
    const TBitmapImage& pixels = tile.Image();
    decoders.push_back(SelectRowDecoder(pixels));
    for (int y = 0; y < tileHeight; ++y) {
      decoders.back()(pixels, pixels.Row(y), 0, tileWidth, source.data());
      for (int x = 0; x < tileWidth; ++x) {
        const uint32_t colour = source[size_t(x)] & 0xFFFFFF;
        if (!isTransparent(x, y) && !used[colour]) {
          used[colour] = true;
          shown.push_back(colour);
        }
      }
    }
  }
  const std::optional<uint32_t> farthest = FarthestColour(shown);
  const uint32_t gap = farthest ? TakeFreeColour(used, {*farthest}) : TakeFreeColour(used, {});
  const uint32_t key = keyed ? TakeFreeColour(used, {kMagenta}) : gap;

  const RowEncoder encode = SelectRowEncoder(out);
  NearestColor nearest(out.colorTable);
  const std::vector<uint32_t> gapLine(size_t(width), gap);
  std::vector<uint32_t> line(static_cast<size_t>(width));
  int row = 0;
  // Encodes one line of the sheet into `times` rows.
  auto put = [&](const std::vector<uint32_t>& pixels, int times) {
    encode(out, nearest, pixels.data(), 0, width, out.Row(row));
    for (int i = 1; i < times; ++i) std::memcpy(out.Row(row + i), out.Row(row), out.stride);
    row += times;
  };

  for (int band = 0; band < rows; ++band) {
    put(gapLine, kSheetGap);
    for (int y = 0; y < tileHeight; ++y) {
      line = gapLine;
      for (int column = 0; column < columns; ++column) {
        const int k = band * columns + column;
        if (k >= count) break;
        const TBitmapImage& pixels = tiles[size_t(k)].Image();
        decoders[size_t(k)](pixels, pixels.Row(y), 0, tileWidth, source.data());
        uint32_t* dest =
            line.data() + kSheetGap + size_t(column) * (size_t(tileWidth) * zoom + kSheetGap);
        for (int x = 0; x < tileWidth; ++x) {
          const uint32_t colour = isTransparent(x, y) ? key : source[size_t(x)];
          dest = std::fill_n(dest, zoom, colour);
        }
      }
      put(line, zoom);
    }
  }
  put(gapLine, kSheetGap);

  sheet.Assign(nullptr);
  sheet.SetImage(std::move(image));
  if (keyed) {
    sheet.SetTransparentColor(BgrxToColor(key));
    sheet.SetTransparent(true);
  }
}

}  // namespace tinct
