#include "cli/open_file.h"

#include <CLI/CLI.hpp>

#include "image/exceptions.h"
#include "image/picture.h"
#include "png/orb_png.h"

namespace tinct {

TLoadedFile::TLoadedFile() = default;
TLoadedFile::~TLoadedFile() = default;

const TBitmap* TLoadedFile::AlphaMask() const {
  return png && png->HasAlpha ? png->AlphaBitmap.get() : nullptr;
}

void LoadAsOpenCommand(const std::string& name, TLoadedFile& file) {
  file.name = name;
  switch (OpenKindOf(name)) {
    case OpenKind::Bmp: {
      TPicture picture;
      picture.LoadFromFile(name);
      file.image.Assign(&picture.Bitmap());
      file.png.reset();
      return;
    }
    case OpenKind::Png: {
      auto png = std::make_unique<TOrbPNG>();
      png->LoadFromFile(name);
      if (png->Empty()) throw ENoImageData();
      file.image.Assign(png.get());
      file.png = std::move(png);
      return;
    }
    case OpenKind::None:
      break;
  }
  throw Exception("not a .bmp, .BMP, .png or .PNG file");
}

SaveFormat SaveFormatOf(const std::string& name) {
  return OpenKindOf(name) == OpenKind::Png ? SaveFormat::Png : SaveFormat::Bmp;
}

void SaveAsSaveCommand(const TBitmap& image, const TLoadedFile* source, const std::string& name,
                       const TPngSaveOptions& options) {
  if (image.Empty()) throw Exception(kNothingToWrite);
  if (SaveFormatOf(name) == SaveFormat::Bmp) {
    TBitmap copy;
    copy.Assign(&image);
    copy.SaveToFile(name);
    return;
  }
  if (source && source->png) {
    // The file's own graphic with the new pixels: everything else it read is written back.
    TOrbPNG png;
    png.Assign(source->png.get());
    png.HasAlpha = source->png->HasAlpha;
    png.BitDepth = source->png->BitDepth;
    png.Assign(&image);
    SavePngFile(png, name, options);
    return;
  }
  SaveBitmapAsPng(image, name, options);
}

void AddPngSaveFlags(CLI::App& command, TPngSaveOptions& options) {
  command.add_flag("--stamp-time", options.stampTime,
                   "PNG output: write the time of saving as its tIME (else a PNG input's own, if "
                   "it has one)");
  command.add_flag("--best", options.smallest,
                   "PNG output: try several row filters and zlib settings, keep the smallest file");
}

std::filesystem::path ResolvedPath(const std::filesystem::path& name) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::weakly_canonical(name, error);
  if (error) path = std::filesystem::absolute(name, error).lexically_normal();
  return path;
}

std::filesystem::path TPathResolver::operator()(const std::filesystem::path& name) {
  namespace fs = std::filesystem;
  const fs::path file = name.filename();
  if (file.empty() || file == "." || file == "..") return ResolvedPath(name);
  const fs::path parent = name.has_parent_path() ? name.parent_path() : fs::path(".");
  auto folder = folders_.find(parent);
  if (folder == folders_.end()) folder = folders_.emplace(parent, ResolvedPath(parent)).first;
  fs::path path = folder->second / file;
  std::error_code error;
  if (fs::is_symlink(path, error)) path = ResolvedPath(path);
  return path;
}

}  // namespace tinct
