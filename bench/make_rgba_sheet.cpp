// Writes the RGBA sheet that bench_recolour_magick.sh swaps: SIDE x SIDE pixels (2048 unless
// given) over a 256-colour palette, a third of them in ramp 0 (entries 16-28) and opaque, the
// others in the rest of the palette under every alpha; the palette as a .hex file beside it, and
// the thirteen source and target colours of the swap 0:4 (sky-blue to red) one pair a line, for
// ImageMagick's -fill/-opaque.
//
// ImageMagick's -opaque takes a pixel's alpha for part of its colour, and the swap reads no
// alpha: ramp 0's colours appear only opaque, so that both must swap the same pixels.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "image/bitmap.h"
#include "png/orb_png.h"
#include "recolour/ramp.h"

int main(int argc, char** argv) {
  using namespace tinct;
  const int side = argc == 3 ? std::atoi(argv[2]) : 2048;
  if ((argc != 2 && argc != 3) || side < 1 || side > 16384) {
    std::fprintf(stderr, "usage: make_rgba_sheet DIR [SIDE]\n");
    return 2;
  }
  const std::string dir = argv[1];
  auto colour = [](int j) {
    return TPaletteEntry{uint8_t(j), uint8_t(j * 3), uint8_t(255 - j), 0};
  };
  TOrbPNG png;
  TBitmap& image = *png.ImageBitmap;
  image.SetPixelFormat(pf24bit);
  image.SetWidth(side);
  image.SetHeight(side);
  TBitmap& mask = *png.AlphaBitmap;
  mask.SetPixelFormat(pf8bit);
  mask.SetWidth(side);
  mask.SetHeight(side);
  for (int y = 0; y < side; ++y) {
    uint8_t* row = image.ScanLine(y);
    uint8_t* alpha = mask.ScanLine(y);
    for (int x = 0; x < side; ++x) {
      const bool ramp = (x + y) % 3 == 0;
      int entry = ramp ? RampEntry(0, (x ^ y) % 13) : (x * 7 + y) & 0xFF;
      if (!ramp && entry >= RampEntry(0, 0) && entry <= RampEntry(0, kShadeCount - 1)) entry += 16;
      const TPaletteEntry e = colour(entry);
      row[3 * x] = e.blue;
      row[3 * x + 1] = e.green;
      row[3 * x + 2] = e.red;
      alpha[x] = ramp ? 0 : uint8_t(x * 13 + y);  // 0 opaque, 255 transparent
    }
  }
  png.HasAlpha = true;
  png.Gamma = 0;
  png.ModificationTime = {};
  png.RowFilter = rfByImageKind;
  png.StampTime = false;
  png.SaveToFile(dir + "/sheet.png");

  std::ofstream hex(dir + "/sheet.hex");
  std::ofstream pairs(dir + "/pairs.txt");
  char line[32];
  for (int j = 0; j < 256; ++j) {
    const TPaletteEntry e = colour(j);
    std::snprintf(line, sizeof line, "%02x%02x%02x\n", e.red, e.green, e.blue);
    hex << line;
  }
  for (int i = 0; i < kShadeCount; ++i) {
    const TPaletteEntry s = colour(RampEntry(0, i)), t = colour(RampEntry(4, i));
    std::snprintf(line, sizeof line, "#%02x%02x%02x #%02x%02x%02x\n", s.red, s.green, s.blue, t.red,
                  t.green, t.blue);
    pairs << line;
  }
  return 0;
}
