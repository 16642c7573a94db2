#include "app/jpeg_decode.h"

#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>

#include "image/bitmap.h"
#include "image/exceptions.h"

namespace tinct {

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return; it jumps back to
// the step that was running. The steps below keep no C++ object alive across their setjmp, so
// nothing is skipped by the jump; the decompressor itself is released by its owner.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char text[JMSG_LENGTH_MAX] = {};
};

void OnError(j_common_ptr info) {
  auto* err = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, err->text);
  std::longjmp(err->jump, 1);
}

// Warnings about damaged data are not worth a message box; the decoder carries on.
void OnMessage(j_common_ptr, int) {}

struct Decompressor {
  Decompressor() {
    info.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = OnMessage;
  }
  ~Decompressor() {
    if (created) jpeg_destroy_decompress(&info);
  }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  jpeg_decompress_struct info{};
  ErrorManager err;
  bool created = false;
};

bool Start(Decompressor& d, const uint8_t* data, size_t size) {
  if (setjmp(d.err.jump)) return false;
  jpeg_create_decompress(&d.info);
  d.created = true;
  jpeg_mem_src(&d.info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&d.info, TRUE);
  // libjpeg-turbo writes straight into the device format's blue, green, red, unused bytes.
  d.info.out_color_space = JCS_EXT_BGRX;
  jpeg_start_decompress(&d.info);
  return true;
}

bool ReadRows(Decompressor& d, TBitmapImage& image) {
  if (setjmp(d.err.jump)) return false;
  while (d.info.output_scanline < d.info.output_height) {
    JSAMPROW row = image.Row(static_cast<int>(d.info.output_scanline));
    jpeg_read_scanlines(&d.info, &row, 1);
  }
  jpeg_finish_decompress(&d.info);
  return true;
}

[[noreturn]] void Fail(const Decompressor& d) {
  throw EInvalidGraphic(std::string("JPEG イメージが不正です: ") + d.err.text);
}

}  // namespace

void DecodeJpegInto(const uint8_t* data, size_t size, TBitmap& dest) {
  Decompressor d;
  if (!Start(d, data, size)) Fail(d);
  auto image = MakeImage(pfDevice, static_cast<int>(d.info.output_width),
                         static_cast<int>(d.info.output_height));
  if (!ReadRows(d, *image)) Fail(d);
  dest.SetImage(std::move(image));
  dest.Changed(&dest);
}

}  // namespace tinct
