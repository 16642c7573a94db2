#include "image/scaled_copy.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "image/bitmap.h"
#include "image/pixel_rows.h"

namespace tinct {

void CopyScaled(TBitmapImage& dest, const TRect& destRect, const TBitmapImage& src,
                const TRect& srcRect, std::optional<uint32_t> skip) {
  const int dw = destRect.Width(), dh = destRect.Height();
  const int sw = srcRect.Width(), sh = srcRect.Height();
  if (!dest.HasPixels() || !src.HasPixels() || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;

  // Destination columns inside the image, and the source column each one takes.
  const int x0 = std::max(destRect.left, 0);
  const int x1 = std::min(destRect.right, dest.width);
  if (x0 >= x1) return;
  std::vector<int> sourceColumn(size_t(x1 - x0));
  for (int x = x0; x < x1; ++x) {
    const int sx = srcRect.left + int(int64_t(x - destRect.left) * sw / dw);
    sourceColumn[size_t(x - x0)] = std::clamp(sx, 0, src.width - 1);
  }

  // When each destination column takes the next source column, a row is decoded only over the
  // columns it needs; otherwise the whole source row is decoded once and gathered from.
  bool contiguous = true;
  for (size_t i = 1; i < sourceColumn.size() && contiguous; ++i)
    contiguous = sourceColumn[i] == sourceColumn[0] + int(i);

  const RowDecoder decode = SelectRowDecoder(src);
  const RowEncoder encode = SelectRowEncoder(dest);
  const RowDecoder decodeDest = SelectRowDecoder(dest);
  // 0x00RRGGBB values are the 32-bit layout's pixels: without a colour to skip, rows of that
  // layout are written in place rather than through a row of colours and the encoder.
  const bool inPlace = dest.Layout() == PixelLayout::Bgrx32 && !skip;
  NearestColor nearest(dest.colorTable);
  std::vector<uint32_t> sourceRow(contiguous ? 0 : size_t(src.width));
  std::vector<uint32_t> colours(inPlace ? 0 : size_t(x1 - x0));
  std::vector<uint32_t> under(skip ? size_t(x1 - x0) : 0);
  const int count = x1 - x0;
  int decodedRow = -1;
  int lastSourceRow = -1;
  int lastDestRow = -1;
  const bool fullWidth = x0 == 0 && x1 == dest.width;

  for (int y = std::max(destRect.top, 0); y < std::min(destRect.bottom, dest.height); ++y) {
    const int sy =
        std::clamp(srcRect.top + int(int64_t(y - destRect.top) * sh / dh), 0, src.height - 1);
    if (sy == lastSourceRow && !skip && fullWidth) {
      // The same source row again: repeat the destination row already made.
      std::memcpy(dest.Row(y), dest.Row(lastDestRow), dest.stride);
      continue;
    }
    uint32_t* out = inPlace ? reinterpret_cast<uint32_t*>(dest.Row(y)) + x0 : colours.data();
    if (contiguous) {
      decode(src, src.Row(sy), sourceColumn[0], count, out);
    } else {
      if (sy != decodedRow) {
        decode(src, src.Row(sy), 0, src.width, sourceRow.data());
        decodedRow = sy;
      }
      for (int i = 0; i < count; ++i) out[i] = sourceRow[size_t(sourceColumn[size_t(i)])];
    }
    if (!inPlace) {
      if (skip) {
        // Undrawn pixels keep what the destination holds.
        decodeDest(dest, dest.Row(y), x0, count, under.data());
        for (int i = 0; i < count; ++i)
          if (out[i] == *skip) out[i] = under[size_t(i)];
      }
      encode(dest, nearest, out, x0, count, dest.Row(y));
    }
    lastSourceRow = sy;
    lastDestRow = y;
  }
}

void StretchBlt(TBitmap& dest, int dx, int dy, int dw, int dh, TBitmap& src, int sx, int sy, int sw,
                int sh) {
  const TBitmapImage& source = src.SourceImage();
  if (dw <= 0 || dh <= 0 || dest.Image().width == 0 || dest.Image().height == 0) return;
  TBitmapImage& target = dest.MutableImage();
  CopyScaled(target, TRect{dx, dy, dx + dw, dy + dh}, source, TRect{sx, sy, sx + sw, sy + sh});
  dest.Changed(&dest);
}

}  // namespace tinct
