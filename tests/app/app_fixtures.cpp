/*
 * Test helpers: a temporary folder named by a random number, made on construction and removed with
 * its contents on destruction, ignoring errors; an 8-bit bitmap filled with indices; and a binary
 * file writer.
 */
#include "app_fixtures.h"

#include <fstream>
#include <random>

namespace tinct {

TTempDir::TTempDir() {
  std::random_device seed;
  dir_ = std::filesystem::temp_directory_path() / ("tinct-app-" + std::to_string(seed()));
  std::filesystem::create_directories(dir_);
}

TTempDir::~TTempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::unique_ptr<TBitmap> MakeIndexedBitmap(int width, int height) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(pf8bit);
  bitmap->SetWidth(width);
  bitmap->SetHeight(height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      bitmap->Canvas().SetPixels(x, y, PaletteIndexColor(uint8_t(x + y * width)));
  return bitmap;
}

void WriteBytes(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

}  // namespace tinct
