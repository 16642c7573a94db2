// Palettes taken from images: a palette image's own palette, or the distinct colours of any
// other image in reading order (palette sites hand palettes out as strips of swatches).
#include <unordered_set>

#include "image/bitmap.h"
#include "image/bmp_io.h"
#include "image/pixel_rows.h"
#include "image/stream.h"
#include "palette/palette_formats.h"
#include "png/image_file.h"
#include "png/orb_png.h"

namespace tinct {

namespace {

std::vector<TPaletteEntry> PaletteOf(const TBitmap& image) {
  std::vector<TPaletteEntry> colours(GetPaletteEntryCount(image.Palette()));
  GetPaletteEntries(image.Palette(), 0, colours);
  for (TPaletteEntry& c : colours) c.flags = 0;
  return colours;
}

// Pixels that an alpha mask (255 transparent) hides wholly are no colour of the picture.
std::vector<TPaletteEntry> DistinctColours(const TBitmap& image, const TBitmap* alpha,
                                           const std::string& name) {
  const TBitmapImage& pixels = image.Image();
  if (!pixels.HasPixels()) return {};  // a file of no rows: no colours, said by the caller
  const RowDecoder decode = SelectRowDecoder(pixels);
  std::vector<uint32_t> row(size_t(pixels.width));
  std::unordered_set<uint32_t> seen;
  std::vector<TPaletteEntry> colours;
  for (int y = 0; y < pixels.height; ++y) {
    decode(pixels, pixels.Row(y), 0, pixels.width, row.data());
    const uint8_t* mask = alpha ? alpha->Image().Row(y) : nullptr;
    for (int x = 0; x < pixels.width; ++x) {
      if (mask && mask[x] == 255) continue;
      const uint32_t c = row[size_t(x)];
      if (!seen.insert(c).second) continue;
      if (colours.size() == kMaxPaletteColours) {
        PaletteError(name, "more than 256 colours (pixel " + std::to_string(x) + ", " +
                               std::to_string(y) + ")");
      }
      colours.push_back({uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0});
    }
  }
  return colours;
}

}  // namespace

TPaletteFile ReadImagePalette(std::string_view bytes, const std::string& name) {
  TBorrowedMemoryStream stream(
      std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  TPaletteFile palette;
  try {
    if (bytes.substr(0, 2) == "BM") {
      // A run-length-encoded file is the palette image it holds: its colour table is the palette.
      TBitmap image;
      image.SetImage(ReadBmp(stream, TRleRead::Indices));
      palette.colours =
          image.Image().Indexed() ? PaletteOf(image) : DistinctColours(image, nullptr, name);
    } else {
      TOrbPNG png;
      png.LoadFromStream(stream);
      if (png.Empty()) PaletteError(name, "the file holds no image data");
      const TBitmap& image = *png.ImageBitmap;
      // A grey file is read onto a ramp of greys, which is no palette of its own.
      if (!png.Greyscale && png.BitDepth <= 8) {
        palette.colours = PaletteOf(image);
        // tRNS gives the alphas of the first entries; those after them are opaque.
        if (!png.PaletteAlpha.empty()) {
          palette.alphas.assign(palette.colours.size(), 255);
          for (size_t i = 0; i < png.PaletteAlpha.size() && i < palette.colours.size(); ++i)
            palette.alphas[i] = png.PaletteAlpha[i];
        }
        for (size_t i = 0; i < palette.alphas.size() && !palette.transparentIndex; ++i)
          if (palette.alphas[i] == 0) palette.transparentIndex = int(i);
      } else {
        palette.colours =
            DistinctColours(image, png.HasAlpha ? png.AlphaBitmap.get() : nullptr, name);
      }
    }
  } catch (const Exception& e) {
    if (std::string_view(e.what()).substr(0, name.size()) == name) throw;
    PaletteError(name, WithReason(e));
  }
  CheckColourCount(name, palette.colours.size());
  return palette;
}

void WritePaletteStrip(const TPaletteFile& palette, const std::string& path) {
  TBitmap strip;
  strip.SetPixelFormat(pf8bit);
  strip.SetWidth(int(palette.colours.size()));
  strip.SetHeight(1);
  strip.SetPalette(CreatePalette(palette.colours));
  uint8_t* row = strip.ScanLine(0);
  for (size_t i = 0; i < palette.colours.size(); ++i) row[i] = uint8_t(i);
  if (palette.alphas.empty()) {
    if (palette.transparentIndex) {
      strip.SetTransparentColor(PaletteIndexColor(uint8_t(*palette.transparentIndex)));
      strip.SetTransparent(true);
    }
    SaveByName(strip, nullptr, path, {});
    return;
  }
  // Every alpha in tRNS: written back as a loaded palette file's graphic with its alphas is.
  TLoadedFile file;
  file.png = std::make_unique<TOrbPNG>();
  TOrbPNG& png = *file.png;
  png.Assign(&strip);
  TBitmap mask;
  mask.SetPixelFormat(pf8bit);
  mask.SetWidth(strip.Width());
  mask.SetHeight(1);
  for (size_t i = 0; i < palette.colours.size(); ++i)
    mask.ScanLine(0)[i] = uint8_t(255 - palette.Alpha(i));
  png.AlphaBitmap->Assign(&mask);
  png.HasAlpha = true;
  png.PaletteAlpha = palette.alphas;
  png.PaletteAlpha.resize(palette.colours.size(), 255);
  png.Gamma = 0;
  png.ModificationTime = {};
  SaveByName(strip, &file, path, {});
}

}  // namespace tinct
