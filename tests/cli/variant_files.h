#pragma once
// The files tinct-cli lut and variants write, as a viewer shows them, and the palette sprites the
// tests hand them.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/open_file.h"
#include "image/canvas.h"
#include "image/pixel_rows.h"
#include "recolour/ramp.h"
#include "recolour/ramp_layout.h"
#include "tests/png/png_builder.h"
#include "tests/png/png_written.h"
#include "tests/recolour/fixtures.h"
#include "tests/support/cli_fixture.h"

namespace tinct::test {

struct Rgba {
  int width = 0, height = 0;
  Bytes pixels;  // 4 bytes a pixel, row by row
};

inline LibpngImage Decoded(const std::string& path) {
  const std::string bytes = Slurp(path);
  return DecodeWithLibpng(Bytes(bytes.begin(), bytes.end()));
}

// What a viewer shows of a file: libpng's RGBA for a PNG, our reader's colours for a BMP.
inline Rgba Shown(const std::string& path) {
  if (ImageFormatOf(path) == ImageFormat::Png) {
    const LibpngImage png = Decoded(path);
    EXPECT_EQ(png.error, "") << path;
    return {png.width, png.height, png.rgba};
  }
  TLoadedFile file;
  LoadAsOpenCommand(path, file);
  Rgba out{file.image.Width(), file.image.Height(), {}};
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const uint32_t c = ReadPixel(file.image.Image(), x, y);  // 0x00RRGGBB
      out.pixels.insert(out.pixels.end(),
                        {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(255)});
    }
  return out;
}

inline Bytes PaletteBytes(const std::vector<TPaletteEntry>& palette) {
  Bytes out;
  for (const TPaletteEntry& e : palette) out.insert(out.end(), {e.red, e.green, e.blue});
  return out;
}

// A palette PNG of `bits`-bit indices with its PLTE and, when given, tRNS.
inline void WritePalettePng(const std::string& path, int width, int height, int bits,
                            const std::vector<TPaletteEntry>& palette,
                            const std::vector<int>& indices, const Bytes& alphas) {
  RawImage raw{width, height, bits, {}};
  for (int y = 0; y < height; ++y) {
    Bytes row(size_t((width * bits + 7) / 8));
    for (int x = 0; x < width; ++x) {
      const int v = indices[size_t(y * width + x)];
      row[size_t(x * bits / 8)] |= uint8_t(v << (8 - bits - x * bits % 8));
    }
    raw.rows.push_back(row);
  }
  PngBuilder png;
  png.Header(width, height, bits, 3).Chunk("PLTE", PaletteBytes(palette));
  if (!alphas.empty()) png.Chunk("tRNS", alphas);
  png.ImageData(Deflate(FilteredData(raw, false))).End();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.bytes().data()),
             std::streamsize(png.bytes().size()));
}

// An 8 x 6 sprite's indices in the red and sky-blue ramps, with pixels outside every ramp.
inline std::vector<int> SpriteIndices() {
  std::vector<int> indices;
  for (int i = 0; i < 48; ++i)
    indices.push_back(i % 4 == 0 ? i % 16 : RampEntry(i % 4 == 1 ? 0 : 4, i % 13));
  return indices;
}

// That sprite as an 8-bit palette PNG whose tRNS makes entry 0 transparent, a red shade half
// transparent (its swapped pixels leave that alpha behind) and a sky-blue shade 77 (red pixels
// swapped into sky-blue take it on).
inline void WriteAlphaSprite(const std::string& path) {
  Bytes alphas(size_t(RampEntry(4, 12) + 1), 255);
  alphas[0] = 0;
  alphas[size_t(RampEntry(4, 3))] = 128;
  alphas[size_t(RampEntry(0, 3))] = 77;
  WritePalettePng(path, 8, 6, 8, DistinctPalette(), SpriteIndices(), alphas);
}

// What variants writes for ramp k of `layout` of `input` into `dir` (the input itself for
// `from`).
inline std::string VariantFile(const std::string& input, const std::string& dir,
                               const TRampLayout& layout, int k, int from) {
  if (k == from) return input;
  const std::filesystem::path name(input);
  return (std::filesystem::path(dir) /
          (name.stem().string() + "-" + layout.Ramp(k).key + name.extension().string()))
      .string();
}

// The same for the built-in layout.
inline std::string VariantFile(const std::string& input, const std::string& dir, int k, int from) {
  return VariantFile(input, dir, TRampLayout::BuiltIn(), k, from);
}

}  // namespace tinct::test
