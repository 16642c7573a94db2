// The peer of `tinct-cli convert IN OUT` for bench_png_output: reads each PNG file with libpng
// and writes it again with libpng at its defaults (zlib's default level; for images of 8 bits
// and more outside a palette, the per-row filter choice and zlib's filtered strategy), keeping
// the colour type, depth, palette and tRNS.
//
//   libpng_recode IN OUT          one file
//   libpng_recode -d DIR IN...    each input under its own name in DIR
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool Recode(const std::string& in, const std::string& out) {
  FILE* fin = std::fopen(in.c_str(), "rb");
  if (!fin) return false;
  png_structp r = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(r);
  if (setjmp(png_jmpbuf(r))) {
    png_destroy_read_struct(&r, &info, nullptr);
    std::fclose(fin);
    return false;
  }
  png_init_io(r, fin);
  png_read_png(r, info, PNG_TRANSFORM_STRIP_16, nullptr);
  std::fclose(fin);
  png_uint_32 width = 0, height = 0;
  int depth = 0, type = 0;
  png_get_IHDR(r, info, &width, &height, &depth, &type, nullptr, nullptr, nullptr);
  png_bytepp rows = png_get_rows(r, info);
  png_colorp plte = nullptr;
  int entries = 0;
  png_get_PLTE(r, info, &plte, &entries);
  png_bytep alphas = nullptr;
  int alphaCount = 0;
  png_color_16p key = nullptr;
  png_get_tRNS(r, info, &alphas, &alphaCount, &key);

  FILE* fout = std::fopen(out.c_str(), "wb");
  if (!fout) {
    png_destroy_read_struct(&r, &info, nullptr);
    return false;
  }
  png_structp w = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop winfo = png_create_info_struct(w);
  if (setjmp(png_jmpbuf(w))) {
    png_destroy_write_struct(&w, &winfo);
    png_destroy_read_struct(&r, &info, nullptr);
    std::fclose(fout);
    return false;
  }
  png_init_io(w, fout);
  png_set_IHDR(w, winfo, width, height, depth, type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (entries > 0) png_set_PLTE(w, winfo, plte, entries);
  if (alphaCount > 0 || key) png_set_tRNS(w, winfo, alphas, alphaCount, key);
  png_set_rows(w, winfo, rows);
  png_write_png(w, winfo, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&w, &winfo);
  png_destroy_read_struct(&r, &info, nullptr);
  return std::fclose(fout) == 0;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 2 && args[0] == "-d") {
    int failed = 0;
    for (size_t i = 2; i < args.size(); ++i)
      if (!Recode(args[i], args[1] + "/" + BaseName(args[i]))) ++failed;
    return failed ? 1 : 0;
  }
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: libpng_recode IN OUT | libpng_recode -d DIR IN...\n");
    return 2;
  }
  return Recode(args[0], args[1]) ? 0 : 1;
}
