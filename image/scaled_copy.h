#pragma once

#include <cstdint>
#include <optional>

#include "image/bitmap_image.h"
#include "image/graphic.h"

namespace tinct {

class TBitmap;

// Copies the source rectangle onto the destination rectangle, each destination pixel taking the
// source pixel it falls on (a whole-number enlargement makes f x f blocks), colours turned into
// the destination's format. `skip`, when given, is a colour (0x00RRGGBB) left undrawn.
void CopyScaled(TBitmapImage& dest, const TRect& destRect, const TBitmapImage& src,
                const TRect& srcRect, std::optional<uint32_t> skip = std::nullopt);

// The platform's StretchBlt with SRCCOPY, between the surfaces of two Bitmaps.
void StretchBlt(TBitmap& dest, int dx, int dy, int dw, int dh, TBitmap& src, int sx, int sy, int sw,
                int sh);

}  // namespace tinct
