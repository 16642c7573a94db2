// TOrbPNGReadStream (png_read_stream.h), PNG rows into bitmap pixels: the routines bound once per
// image and the bitmap's preparation.
#include <array>
#include <cstring>

#include "image/bitmap.h"
#include "png/decode/png_read_stream.h"
#include "png/decode/png_vector.h"
#include "png/png_error.h"
#include "png/png_palette.h"

namespace tinct {

namespace {

// The inflater's current row starts with the PNG filter-type byte, so the pixel data starts one
// byte further on.
const uint8_t* Source(TOrbPNGReadStream& d) {
  return d.Inflater.CurrentRow + 1;
}

// Used when the PNG row already has the bitmap's packing: it returns the source row itself and
// leaves `out` untouched, which is what PlainRows (SelectRowConverter) marks.
const uint8_t* PassRowThrough(TOrbPNGReadStream& d, uint8_t*, uint8_t*) {
  return Source(d);
}

// Each source byte holds four 2-bit pixels and becomes two bytes of two 4-bit pixels. For example,
// 0xD8 (pixels 3, 1, 2, 0) becomes 0x31 and 0x20. The loop runs while 4j < RowPixels, so it reads
// ceil(RowPixels / 4) bytes, and the last byte may carry padding pixels.
const uint8_t* ConvertExpand2To4(TOrbPNGReadStream& d, uint8_t* out, uint8_t*) {
  const uint8_t* s = Source(d);
  for (int j = 0; 4 * j < d.RowPixels; ++j) {
    const uint8_t b = s[j];
    out[2 * j] = uint8_t(((b >> 6) << 4) | ((b >> 4) & 3));
    out[2 * j + 1] = uint8_t((((b >> 2) & 3) << 4) | (b & 3));
  }
  return out;
}

// Samples are big-endian, so s[2k] is the high byte of sample k, and that byte is the one kept.
const uint8_t* ConvertGrey16(TOrbPNGReadStream& d, uint8_t* out, uint8_t*) {
  const uint8_t* s = Source(d);
  for (int k = 0; k < d.RowPixels; ++k) out[k] = s[2 * k];
  return out;
}

// Grey and alpha samples of `Step` bytes each (2 for 16-bit samples, of which the high byte
// counts).
template <int Step>
const uint8_t* ConvertGreyAlpha(TOrbPNGReadStream& d, uint8_t* out, uint8_t* alpha) {
  const uint8_t* s = Source(d);
  for (int k = 0; k < d.RowPixels; ++k) {
    out[k] = s[2 * Step * k];
    // Alpha is stored complemented (255 - alpha), the same convention as the RGB converters and
    // FillAlphaRows. For Step 2 a pixel is 4 bytes, with the high bytes of grey and alpha at
    // offsets 0 and 2.
    alpha[k] = uint8_t(~s[2 * Step * k + Step]);
  }
  return out;
}

// Swaps red and blue into the bitmap's blue-green-red order. The input advances 3 or 4 bytes a
// pixel, and the output always advances 3.
template <bool Alpha>
void RgbRowPlain(const uint8_t* in, uint8_t* out, uint8_t* alpha, int pixels) {
  constexpr int bytes = Alpha ? 4 : 3;
  for (int k = 0; k < pixels; ++k, in += bytes, out += 3) {
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
    if constexpr (Alpha) alpha[k] = uint8_t(~in[3]);
  }
}

// 8-bit RGB and RGBA, on vectors where the machine has them: the last routine listed.
template <bool Alpha>
const uint8_t* ConvertRgb8(TOrbPNGReadStream& d, uint8_t* out, uint8_t* alpha) {
  // A static local, so the routine is fetched on the first call and kept afterwards, once for each
  // value of Alpha.
  static const TRgbRow row = RgbRowRoutines(Alpha).back().routine;
  row(Source(d), out, alpha, d.RowPixels);
  return out;
}

// 16-bit RGB and RGBA: bytes per PNG pixel, and the high byte of each sample 2 bytes apart.
template <int Bytes, int Step, bool Alpha>
const uint8_t* ConvertRGB(TOrbPNGReadStream& d, uint8_t* out, uint8_t* alpha) {
  // Example for 16-bit RGB (Bytes 6): s[4], s[2] and s[0] are the high bytes of blue, green and
  // red, and they go to out[0], out[1] and out[2]. With alpha, s[6] is alpha's high byte.
  const uint8_t* s = Source(d);
  for (int k = 0; k < d.RowPixels; ++k, s += Bytes) {
    out[3 * k] = s[2 * Step];
    out[3 * k + 1] = s[Step];
    out[3 * k + 2] = s[0];
    if constexpr (Alpha) alpha[k] = uint8_t(~s[3 * Step]);
  }
  return out;
}

// Scatters an interlace pass's 1-bit row into bitmap columns DestStart, DestStart + DestStep, and
// so on, most significant bit first. Each bit is set or cleared, so whatever the byte held before
// does not matter. Example: x = 10 lands in byte 1 under mask 0x20.
void PlacePixels1(TOrbPNGReadStream& d, uint8_t* scanline, const uint8_t* row) {
  int x = d.DestStart;
  for (int k = 0; k < d.RowPixels; ++k, x += d.DestStep) {
    const uint8_t mask = uint8_t(0x80 >> (x & 7));
    if ((row[k >> 3] >> (7 - (k & 7))) & 1) {
      scanline[x >> 3] |= mask;
    } else {
      scanline[x >> 3] &= uint8_t(~mask);
    }
  }
}

// Even pass pixels come from a byte's high nibble, and even columns go to the target byte's high
// nibble. The other nibble of the target byte is kept.
void PlacePixels4(TOrbPNGReadStream& d, uint8_t* scanline, const uint8_t* row) {
  int x = d.DestStart;
  for (int k = 0; k < d.RowPixels; ++k, x += d.DestStep) {
    const uint8_t nibble = (k & 1) ? row[k >> 1] & 0x0F : row[k >> 1] >> 4;
    uint8_t& target = scanline[x >> 1];
    target = (x & 1) ? uint8_t((target & 0xF0) | nibble) : uint8_t((target & 0x0F) | (nibble << 4));
  }
}

// Pixels of `Bytes` bytes, `Step` bytes apart in the bitmap: the column step of a pass is one of
// four, and as a constant it lets the compiler unroll the loop.
template <int Bytes, int Step>
void PlaceSpaced(uint8_t* out, const uint8_t* row, int pixels) {
  for (int k = 0; k < pixels; ++k, out += Step, row += Bytes) {
    if constexpr (Bytes == 3) {
      // Two bytes and one: left to itself the compiler moves the three bytes one at a time.
      std::memcpy(out, row, 2);
      out[2] = row[2];
    } else {
      *out = *row;
    }
  }
}

template <int Bytes>
void PlacePixels(TOrbPNGReadStream& d, uint8_t* scanline, const uint8_t* row) {
  // Here DestStart and DestStep count bytes of the scanline, whereas PlacePixels1 and PlacePixels4
  // count pixels. Example: with 3-byte pixels and DestStep 12, the switch value is 4, which
  // selects PlaceSpaced<3, 12>.
  uint8_t* out = scanline + d.DestStart;
  switch (d.DestStep / Bytes) {
    case 1:  // Adam7's last pass (ReadImageData writes its rows into the bitmap whole instead)
      std::memcpy(out, row, size_t(d.RowPixels) * Bytes);
      break;
    case 2:
      PlaceSpaced<Bytes, 2 * Bytes>(out, row, d.RowPixels);
      break;
    case 4:
      PlaceSpaced<Bytes, 4 * Bytes>(out, row, d.RowPixels);
      break;
    default:
      PlaceSpaced<Bytes, 8 * Bytes>(out, row, d.RowPixels);
      break;
  }
}

void PlaceAlphaPixels(TOrbPNGReadStream& d, uint8_t* scanline, const uint8_t* alpha) {
  // AlphaStart and AlphaStep are byte offsets into the 8-bit mask scanline.
  uint8_t* out = scanline + d.AlphaStart;
  for (int k = 0; k < d.RowPixels; ++k, out += d.AlphaStep) *out = alpha[k];
}

// The bitmap's bits per pixel, together with the routine that produces rows in that packing.
struct RowChoice {
  int destBitCount;
  TRowConverter converter;
};

// The bitmap has no 2-bit packing, so 2-bit indices are widened to 4 bits. The default covers
// depth 8.
RowChoice PaletteChoice(int depth) {
  switch (depth) {
    case 1:
      return {1, &PassRowThrough};
    case 2:
      return {4, &ConvertExpand2To4};
    case 4:
      return {4, &PassRowThrough};
    default:
      return {8, &PassRowThrough};
  }
}

RowChoice GreyChoice(int depth, bool alpha) {
  // Grey with alpha under 8 bits is rejected before this call (SelectRowConverter), so depth is 8
  // or 16 here.
  if (alpha) return {8, depth == 8 ? &ConvertGreyAlpha<1> : &ConvertGreyAlpha<2>};
  // Grey samples of up to 8 bits are indices into the grey ramp, placed as palette indices are.
  if (depth <= 8) return PaletteChoice(depth);
  return {8, &ConvertGrey16};
}

RowChoice RgbChoice(int depth, bool alpha) {
  if (depth == 8) return {24, alpha ? &ConvertRgb8<true> : &ConvertRgb8<false>};
  // For 16 bits a pixel is 8 bytes with alpha (four 2-byte samples) and 6 bytes without.
  return {24, alpha ? &ConvertRGB<8, 2, true> : &ConvertRGB<6, 2, false>};
}

// Palette index of pixel x of a row, for the destination's packing.
template <int Bits>
uint8_t IndexAt(const uint8_t* row, int x) {
  if constexpr (Bits == 1) return (row[x >> 3] >> (7 - (x & 7))) & 1;
  if constexpr (Bits == 4) return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
  return row[x];
}

template <int Bits>
void FillAlphaRows(TBitmap& image, TBitmap& mask, const std::array<uint8_t, 256>& alpha) {
  const int w = image.Width();
  for (int y = 0; y < image.Height(); ++y) {
    const uint8_t* p = image.ScanLine(y);
    uint8_t* m = mask.ScanLine(y);
    for (int x = 0; x < w; ++x) m[x] = uint8_t(~alpha[IndexAt<Bits>(p, x)]);
  }
}

}  // namespace

std::vector<TRgbRowRoutine> RgbRowRoutines(bool alpha) {
  // The plain routine comes first and the vector routines follow. Order matters, because
  // ConvertRgb8 takes the last entry.
  std::vector<TRgbRowRoutine> routines{{"plain", alpha ? &RgbRowPlain<true> : &RgbRowPlain<false>}};
#if defined(TINCT_X86_VECTORS)
  routines.push_back({"sse2", RgbRowSse2(alpha)});
  if (HasSse41()) routines.push_back({"sse4.1", RgbRowSse41(alpha)});
#endif
  return routines;
}

void TOrbPNGReadStream::SelectRowConverter() {
  const int depth = BitDepth;
  // When ColorKind is zero, the converter, DestBitCount and source bits keep what they held, and
  // only the placers below are set.
  if (ColorKind) {
    RowChoice choice{};
    int samples = 1;
    if (ColorKind == ctGrey) {
      if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16)
        throw EOrbPNG(pngmsg::kGreyDepth);
      if (HasAlpha && depth < 8) throw EOrbPNG(pngmsg::kAlphaDepth);
      choice = GreyChoice(depth, HasAlpha);
      samples = HasAlpha ? 2 : 1;
    } else if (ColorKind == ctRGB) {
      if (depth != 8 && depth != 16) throw EOrbPNG(pngmsg::kDepth);
      choice = RgbChoice(depth, HasAlpha);
      samples = HasAlpha ? 4 : 3;
      // From here BitDepth holds bits per RGB pixel (24 or 48), while `depth` keeps the sample
      // depth.
      BitDepth = 3 * depth;
    } else {
      if (depth != 1 && depth != 2 && depth != 4 && depth != 8) throw EOrbPNG(pngmsg::kDepth);
      choice = PaletteChoice(depth);
    }
    DestBitCount = choice.destBitCount;
    RowConverter = choice.converter;
    PlainRows = choice.converter == &PassRowThrough;
    // For example, 16-bit RGBA gives 4 × 16 = 64 bits per source pixel, and 2-bit palette gives 2.
    Inflater.SourceBitsPerPixel = samples * depth;
  }
  if (Interlace == 0) {
    // Whole rows are unfiltered or converted straight into the bitmap (ReadImageData).
    LastPass = 0;
    PixelPlacer = nullptr;
    AlphaPlacer = nullptr;
  } else {
    // Interlaced rows come in Adam7 passes 0 to 6, and each pass row is scattered into the bitmap
    // by the placers.
    LastPass = 6;
    AlphaPlacer = &PlaceAlphaPixels;
    switch (DestBitCount) {
      case 1:
        PixelPlacer = &PlacePixels1;
        break;
      case 4:
        PixelPlacer = &PlacePixels4;
        break;
      case 8:
        PixelPlacer = &PlacePixels<1>;
        break;
      default:
        PixelPlacer = &PlacePixels<3>;
        break;
    }
  }
}

void TOrbPNGReadStream::PrepareBitmap() {
  // Grey images get a grey ramp palette sized from BitDepth, so that their samples act as palette
  // indices.
  if (ColorKind == ctGrey) PaletteCount = FillGreyRamp(GetPaletteBuffer(), BitDepth);
  if (TransparentKey == kPaletteMarker) {
    int zeros = 0, opaque = 0, lastZero = 0;
    bool partial = false;
    // The scan stops at the first alpha that is neither 0 nor 255. Every one of the 256 entries is
    // counted.
    for (int i = 0; i < 256 && !partial; ++i) {
      if (PaletteAlpha[i] == 0) {
        ++zeros;
        lastZero = i;
      } else if (PaletteAlpha[i] == 255) {
        ++opaque;
      } else {
        partial = true;
      }
    }
    // Exactly one fully transparent entry, with all others opaque, becomes a colour key. Example:
    // entry 7 at 0 and the rest at 255 gives PaletteIndexColor(7). Two zero entries, or any
    // partial alpha, fall back to a per-pixel mask.
    if (!partial && zeros == 1 && opaque == 255) {
      TransparentKey = PaletteIndexColor(uint8_t(lastZero));
    } else {
      TransparentKey = clNone;
      PaletteAlphaMask = true;
    }
  }
  // This runs before the mask is set up, because the mask takes DestBitmap's width and height.
  TOrbCustomGraphicReadStream::PrepareBitmap();
  if ((HasAlpha || PaletteAlphaMask) && AlphaBitmap && !NoBitmap) {
    TBitmap& mask = *AlphaBitmap;
    mask.Assign(nullptr);
    mask.SetTransparent(false);
    mask.SetPixelFormat(pf8bit);
    mask.SetHandleType(bmDIB);
    mask.SetWidth(DestBitmap->Width());
    mask.SetHeight(DestBitmap->Height());
    std::array<uint8_t, 4 * 256> ramp;
    // A grey ramp palette makes each mask byte show as its own grey level.
    mask.SetPalette(MakePalette(ramp.data(), FillGreyRamp(ramp.data(), 8)));
    AlphaTarget = AlphaBitmap;
  }
}

void TOrbPNGReadStream::FinishTransparency() {
  // The colour key is applied only when neither EndOfData nor Stopped is set and the image has no
  // alpha channel.
  if (DestBitmap && !NoBitmap && !EndOfData && !Stopped && !HasAlpha && TransparentKey != clNone) {
    DestBitmap->SetTransparent(true);
    DestBitmap->SetTransparentColor(TransparentKey);
  }
  // This runs after decoding, because FillAlphaFromPalette reads the final indices out of
  // DestBitmap.
  if (PaletteAlphaMask && AlphaTarget) FillAlphaFromPalette();
}

void TOrbPNGReadStream::FillAlphaFromPalette() {
  // 2-bit palettes are stored at 4 bits (ConvertExpand2To4), so they take the 4-bit case.
  switch (DestBitCount) {
    case 1:
      FillAlphaRows<1>(*DestBitmap, *AlphaTarget, PaletteAlpha);
      break;
    case 4:
      FillAlphaRows<4>(*DestBitmap, *AlphaTarget, PaletteAlpha);
      break;
    default:
      FillAlphaRows<8>(*DestBitmap, *AlphaTarget, PaletteAlpha);
      break;
  }
  HasAlpha = true;
}

}  // namespace tinct
