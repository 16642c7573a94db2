#include "png/image_file.h"

#include <string_view>

#include "image/picture.h"
#include "image/stream.h"
#include "png/encode/png_writer.h"
#include "png/orb_png.h"

namespace tinct {

namespace {

// What the picture does for a ".bmp" name, without asking the name: a BMP found by its bytes
// may have none.
void LoadBmp(TStream& bytes, TLoadedFile& file) {
  TBitmap bitmap;
  bitmap.LoadFromStream(bytes);
  file.image.Assign(&bitmap);
  file.png.reset();
}

void LoadPng(TStream& bytes, TLoadedFile& file) {
  auto png = std::make_unique<TOrbPNG>();
  png->LoadFromStream(bytes);
  file.image.Assign(png.get());
  file.png = std::move(png);
}

void SaveBmp(const TBitmap& image, const TLoadedFile*, const std::string& name,
             const TPngSaveOptions&) {
  image.SaveToFile(name);
}

void SavePng(const TBitmap& image, const TLoadedFile* source, const std::string& name,
             const TPngSaveOptions& options) {
  TOrbPNG png;
  if (source && source->png) {
    // The file's own graphic with the new pixels: everything else it read is written back.
    png.Assign(source->png.get());
    png.HasAlpha = source->png->HasAlpha;
    png.BitDepth = source->png->BitDepth;
    png.Assign(&image);
  } else {
    png.Assign(&image);
    png.Gamma = 0;
    png.ModificationTime = {};
  }
  png.StampTime = options.stampTime;
  png.CompressionThreads = options.threads;
  if (options.smallest) {
    SaveFileReplacing(name, [&](TStream& stream) { WriteBestPng(png, stream); });
    return;
  }
  png.RowFilter = rfByImageKind;
  // The writer's default level: on large images files no larger than zlib's default level
  // makes, in a fraction of its time. --best is there for the smallest file.
  png.CompressionLevel = -1;
  png.SaveToFile(name);
}

// Files up to this size are read whole before they are decoded.
constexpr size_t kReadWholeAtMost = size_t(16) << 20;

// Every format a name can pick: the spellings of its extension, its reader and its writer.
struct TFormatEntry {
  ImageFormat format;
  std::string_view extensions[2];
  void (*load)(TStream& bytes, TLoadedFile& file);
  void (*save)(const TBitmap& image, const TLoadedFile* source, const std::string& name,
               const TPngSaveOptions& options);
};

constexpr TFormatEntry kFormats[] = {
    {ImageFormat::Bmp, {".bmp", ".BMP"}, &LoadBmp, &SaveBmp},
    {ImageFormat::Png, {".png", ".PNG"}, &LoadPng, &SavePng},
};
// What a name of no format is written as.
constexpr const TFormatEntry& kDefaultWriter = kFormats[0];

const TFormatEntry* EntryOf(ImageFormat format) {
  for (const TFormatEntry& entry : kFormats) {
    if (entry.format == format) return &entry;
  }
  return nullptr;
}

const TFormatEntry* EntryOf(std::string_view name) {
  for (const TFormatEntry& entry : kFormats) {
    for (std::string_view extension : entry.extensions) {
      if (name.ends_with(extension)) return &entry;
    }
  }
  return nullptr;
}

}  // namespace

ImageFormat ImageFormatOf(const std::string& name) {
  const TFormatEntry* entry = EntryOf(name);
  return entry ? entry->format : ImageFormat::None;
}

TLoadedFile::TLoadedFile() = default;
TLoadedFile::~TLoadedFile() = default;

const TBitmap* TLoadedFile::AlphaMask() const {
  return png && png->HasAlpha ? png->AlphaBitmap.get() : nullptr;
}

const TBitmap* PixelAlphaMask(const TLoadedFile& file) {
  const TBitmap* mask = file.png && file.png->PaletteAlpha.empty() ? file.AlphaMask() : nullptr;
  if (!mask || mask->Image().bitsPerPixel != 8 || mask->Width() != file.image.Width() ||
      mask->Height() != file.image.Height())
    return nullptr;
  return mask;
}

void LoadByName(const std::string& name, TLoadedFile& file) {
  LoadInFormat(name, ImageFormatOf(name), file);
}

void LoadInFormat(const std::string& name, ImageFormat format, TLoadedFile& file) {
  std::vector<uint8_t> bytes;
  LoadInFormat(name, format, file, bytes);
}

void LoadInFormat(const std::string& name, ImageFormat format, TLoadedFile& file,
                  std::vector<uint8_t>& bytes) {
  const TFormatEntry* entry = EntryOf(format);
  if (!entry) throw Exception(kNoImageFormat);
  // A file of a sprite's size is read whole, once, and the readers work on the bytes in place;
  // anything larger or stranger is read as a stream, as far as its reader goes.
  if (ReadSmallFile(name, bytes, kReadWholeAtMost)) {
    TBorrowedMemoryStream stream(bytes);
    entry->load(stream, file);
  } else {
    TFileStream stream(name, TFileMode::OpenRead);
    entry->load(stream, file);
  }
  file.name = name;
}

void SaveByName(const TBitmap& image, const TLoadedFile* source, const std::string& name,
                const TPngSaveOptions& options) {
  SaveInFormat(image, source, name, ImageFormatOf(name), options);
}

void SaveInFormat(const TBitmap& image, const TLoadedFile* source, const std::string& name,
                  ImageFormat format, const TPngSaveOptions& options) {
  if (image.Empty()) throw Exception(kNothingToWrite);
  const TFormatEntry* entry = EntryOf(format);
  (entry ? *entry : kDefaultWriter).save(image, source, name, options);
}

void RegisterPngFormat() {
  TPicture::RegisterFileFormat("PNG", "PNG Format", TOrbPNG::kClass);
}

void UnregisterPngFormat() {
  TPicture::UnregisterGraphicClass(TOrbPNG::kClass);
}

}  // namespace tinct
