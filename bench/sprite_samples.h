// The palette images the PNG output benchmarks write, made from the example sprites (8-bit,
// palettes that follow the ramp layout): a sheet of them, and the 64 x 64 sprites a batch
// recolours by the thousand.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "image/bitmap.h"
#include "png/orb_png.h"
#include "recolour/ramp.h"

namespace tinct::bench {

inline std::unique_ptr<TBitmap> ExampleSprite(const char* name) {
  auto sprite = std::make_unique<TBitmap>();
  sprite->LoadFromFile(std::string(TINCT_EXAMPLES_DIR) + "/" + name);
  return sprite;
}

// A graphic written as the commands write a BMP input: no gAMA, no tIME.
inline std::unique_ptr<TOrbPNG> PaletteGraphic(int width, int height, const TBitmap& from) {
  auto png = std::make_unique<TOrbPNG>();
  TBitmap& b = *png->ImageBitmap;
  b.SetPixelFormat(pf8bit);
  b.SetWidth(width);
  b.SetHeight(height);
  b.SetPalette(from.Palette()->Clone());
  png->Gamma = 0;
  png->StampTime = false;
  png->ModificationTime = {};
  png->RowFilter = rfByImageKind;
  return png;
}

// A sheet of 32 x 21 cells of 32 x 48 pixels holding the example sprites, each with its ramps
// turned to other colours (some 40 KB as PNG).
inline std::unique_ptr<TOrbPNG> SpriteSheet() {
  std::vector<std::unique_ptr<TBitmap>> sprites;
  for (const char* name : {"slime.bmp", "gem.bmp", "hero.bmp"})
    sprites.push_back(ExampleSprite(name));
  constexpr int kColumns = 32, kRows = 21, kCellW = 32, kCellH = 48;
  auto png = PaletteGraphic(kColumns * kCellW, kRows * kCellH, *sprites[0]);
  TBitmap& b = *png->ImageBitmap;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const TBitmapImage& sprite = sprites[size_t(row * 7 + column * 3) % 3]->Image();
      const int turn = (row * 5 + column) % kRampCount;
      for (int y = 0; y < sprite.height; ++y) {
        const uint8_t* from = sprite.Row(y);
        uint8_t* to = b.ScanLine(row * kCellH + y) + column * kCellW;
        for (int x = 0; x < sprite.width; ++x) {
          int entry = from[x];
          const int ramp = entry / 16 - 1, shade = entry % 16;
          if (ramp >= 0 && ramp < kRampCount && shade < kShadeCount)
            entry = RampEntry((ramp + turn) % kRampCount, shade);
          to[x] = uint8_t(entry);
        }
      }
    }
  }
  return png;
}

// Sprite `i` of a batch: the example hero on a 64 x 64 image of its palette, placed a little
// differently in each (as bench_cli_sprites.sh makes them), so that no two are alike.
inline std::unique_ptr<TOrbPNG> BatchSprite(const TBitmap& hero, int i) {
  constexpr int kSide = 64;
  auto png = PaletteGraphic(kSide, kSide, hero);
  TBitmap& b = *png->ImageBitmap;
  const int left = i % 32, top = (i / 32) % 16;
  for (int y = 0; y < kSide; ++y) {
    uint8_t* to = b.ScanLine(y);
    for (int x = 0; x < kSide; ++x) to[x] = 0;
    if (y < top || y - top >= hero.Height()) continue;
    const uint8_t* from = hero.Image().Row(y - top);
    for (int x = left; x < kSide && x - left < hero.Width(); ++x) to[x] = from[x - left];
  }
  return png;
}

}  // namespace tinct::bench
