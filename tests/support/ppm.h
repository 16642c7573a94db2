#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tinct::test {

// A binary PPM (P6, maxval 255): the reference pixels of the conformance suites.
struct Ppm {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // row 0 first, three bytes a pixel

  uint32_t ColorAt(int x, int y) const {  // as a TColor: red in the low byte
    const uint8_t* p = rgb.data() + 3 * (size_t(y) * size_t(width) + size_t(x));
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
  }
};

inline bool ReadPpm(const std::string& path, Ppm& out) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  if (!(in >> magic >> out.width >> out.height >> maxval) || magic != "P6" || maxval != 255)
    return false;
  in.get();  // the single whitespace byte before the pixels
  out.rgb.resize(size_t(out.width) * size_t(out.height) * 3);
  in.read(reinterpret_cast<char*>(out.rgb.data()), std::streamsize(out.rgb.size()));
  return bool(in);
}

}  // namespace tinct::test
