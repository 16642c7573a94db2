#pragma once
// Looking at files our writer made: their chunks, and what libpng, an independent decoder,
// reads from them.
#include <png.h>
#include <zlib.h>

#include <array>
#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "image/bitmap.h"
#include "png/orb_png.h"
#include "tests/png/png_builder.h"

namespace tinct::test {

struct PngChunk {
  std::string type;
  Bytes data;
};

// The chunks after the signature; a wrong CRC, a length past the end or a missing signature
// fails the assertion in `why`.
inline std::vector<PngChunk> ChunksOf(const Bytes& file, std::string* why = nullptr) {
  static const Bytes kSignature{137, 80, 78, 71, 13, 10, 26, 10};
  std::vector<PngChunk> chunks;
  auto fail = [&](const std::string& text) {
    if (why) *why = text;
    return chunks;
  };
  if (file.size() < 8 || !std::equal(kSignature.begin(), kSignature.end(), file.begin()))
    return fail("no signature");
  size_t at = 8;
  const auto be = [&](size_t p) {
    return uint32_t(file[p]) << 24 | uint32_t(file[p + 1]) << 16 | uint32_t(file[p + 2]) << 8 |
           file[p + 3];
  };
  while (at < file.size()) {
    if (file.size() - at < 12) return fail("chunk header past the end");
    const uint32_t length = be(at);
    if (file.size() - at - 12 < length) return fail("chunk data past the end");
    PngChunk chunk{std::string(file.begin() + at + 4, file.begin() + at + 8),
                   Bytes(file.begin() + at + 8, file.begin() + at + 8 + length)};
    const uint32_t crc = uint32_t(crc32(0, file.data() + at + 4, uInt(length + 4)));
    if (crc != be(at + 8 + length)) return fail("wrong CRC in " + chunk.type);
    chunks.push_back(std::move(chunk));
    at += 12 + length;
  }
  return chunks;
}

// The inflated image data: filter-type byte and filtered bytes of every row.
inline Bytes InflatedImageData(const Bytes& file) {
  Bytes compressed;
  for (const PngChunk& c : ChunksOf(file))
    if (c.type == "IDAT") compressed.insert(compressed.end(), c.data.begin(), c.data.end());
  Bytes out(1 << 16);
  z_stream z{};
  inflateInit(&z);
  z.next_in = compressed.data();
  z.avail_in = uInt(compressed.size());
  size_t used = 0;
  int result = Z_OK;
  while (result == Z_OK) {
    if (used == out.size()) out.resize(out.size() * 2);
    z.next_out = out.data() + used;
    z.avail_out = uInt(out.size() - used);
    result = inflate(&z, Z_NO_FLUSH);
    used = out.size() - z.avail_out;
  }
  inflateEnd(&z);
  out.resize(result == Z_STREAM_END ? used : 0);
  return out;
}

// What libpng reads from a file.
struct LibpngImage {
  std::string error;  // empty when libpng read the whole file
  int width = 0, height = 0, bitDepth = 0, colorType = 0, interlace = 0;
  std::vector<std::array<uint8_t, 3>> palette;
  Bytes paletteAlpha;   // tRNS of a palette image
  bool hasKey = false;  // tRNS of a grey or RGB image
  png_color_16 key{};
  Bytes samples;  // unexpanded: one byte per sample (indices of a palette image)
  Bytes rgba;     // expanded through the palette and tRNS to 8-bit RGBA
};

namespace detail {

struct MemoryInput {
  const Bytes* file;
  size_t at;
};

inline void ReadFromMemory(png_structp png, png_bytep out, png_size_t n) {
  auto* in = static_cast<MemoryInput*>(png_get_io_ptr(png));
  if (in->file->size() - in->at < n) png_error(png, "read past the end");
  std::memcpy(out, in->file->data() + in->at, n);
  in->at += n;
}

// One pass of libpng over the file, either unexpanded or to RGBA; the text of a libpng error.
inline std::string ReadWithLibpng(const Bytes& file, bool expand, LibpngImage& image) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr,
                                           [](png_structp, png_const_charp) {});
  png_infop info = png_create_info_struct(png);
  MemoryInput input{&file, 0};
  std::string error;
  Bytes& out = expand ? image.rgba : image.samples;
  std::vector<png_bytep> rows;
  png_set_error_fn(
      png, &error,
      [](png_structp p, png_const_charp text) {
        *static_cast<std::string*>(png_get_error_ptr(p)) = text;
        png_longjmp(p, 1);
      },
      [](png_structp, png_const_charp) {});
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_read_fn(png, &input, &ReadFromMemory);
    png_read_info(png, info);
    image.width = int(png_get_image_width(png, info));
    image.height = int(png_get_image_height(png, info));
    image.bitDepth = png_get_bit_depth(png, info);
    image.colorType = png_get_color_type(png, info);
    image.interlace = png_get_interlace_type(png, info);
    png_colorp plte = nullptr;
    int entries = 0;
    if (png_get_PLTE(png, info, &plte, &entries) & PNG_INFO_PLTE) {
      image.palette.clear();
      for (int i = 0; i < entries; ++i)
        image.palette.push_back({plte[i].red, plte[i].green, plte[i].blue});
    }
    png_bytep alpha = nullptr;
    int alphas = 0;
    png_color_16p key = nullptr;
    if (png_get_tRNS(png, info, &alpha, &alphas, &key) & PNG_INFO_tRNS) {
      if (image.colorType == PNG_COLOR_TYPE_PALETTE) {
        image.paletteAlpha.assign(alpha, alpha + alphas);
      } else {
        image.hasKey = true;
        image.key = *key;
      }
    }
    if (expand) {
      png_set_expand(png);
      png_set_strip_16(png);
      png_set_gray_to_rgb(png);
      png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    } else {
      png_set_packing(png);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    out.assign(rowBytes * size_t(image.height), 0);
    rows.resize(size_t(image.height));
    for (int y = 0; y < image.height; ++y) rows[size_t(y)] = out.data() + rowBytes * size_t(y);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return error;
}

}  // namespace detail

inline LibpngImage DecodeWithLibpng(const Bytes& file) {
  LibpngImage image;
  image.error = detail::ReadWithLibpng(file, false, image);
  if (image.error.empty()) image.error = detail::ReadWithLibpng(file, true, image);
  return image;
}

// The palette index of a pixel of an indexed image.
inline unsigned IndexAt(const TBitmapImage& image, int x, int y) {
  const int bits = image.bitsPerPixel;
  const int bit = x * bits;
  return (image.Row(y)[bit >> 3] >> (8 - bits - (bit & 7))) & ((1u << bits) - 1);
}

// The alpha a file should give a pixel of the graphic: the mask's, or 0 for the transparent
// colour (the reader keys a grey file below 8 bits with its sample unscaled).
inline uint8_t ExpectedAlpha(TOrbPNG& png, int x, int y) {
  if (png.HasAlpha) return uint8_t(255 - png.AlphaBitmap->Image().Row(y)[x]);
  TBitmap& b = *png.ImageBitmap;
  if (!b.Transparent()) return 255;
  const TColor key = b.TransparentColor();
  const TBitmapImage& image = b.Image();
  if (IsPaletteIndexColor(key)) return IndexAt(image, x, y) == (key & 0xFF) ? 0 : 255;
  if (png.Greyscale && image.Indexed() && (key & 0xFF) < (1u << image.bitsPerPixel) &&
      image.bitsPerPixel < 8)
    return IndexAt(image, x, y) == (key & 0xFF) ? 0 : 255;
  return b.Canvas().Pixels(x, y) == key ? 0 : 255;
}

}  // namespace tinct::test
