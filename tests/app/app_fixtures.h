#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "image/bitmap.h"
#include "image/canvas.h"

namespace tinct {

// A folder of its own for each test, removed afterwards.
class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  std::filesystem::path dir_;
};

// An 8-bit Bitmap whose pixel (x, y) has colour index x + y * width (from the default table).
std::unique_ptr<TBitmap> MakeIndexedBitmap(int width, int height);

void WriteBytes(const std::string& name, const std::string& bytes);

}  // namespace tinct
