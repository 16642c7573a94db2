#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "image/bitmap.h"
#include "image/exceptions.h"
#include "png/png_open.h"
#include "png/png_save.h"

namespace CLI {
class App;
}

namespace tinct {

class TOrbPNG;

// A file as the open command loads it, with what its own format needs to be written back.
struct TLoadedFile {
  TLoadedFile();
  ~TLoadedFile();

  std::string name;
  // What the "Before" view would show.
  TBitmap image;
  // A PNG file's graphic as read: its depth, alpha, palette alphas and chunks. Null for a BMP.
  std::unique_ptr<TOrbPNG> png;

  // A PNG file's 8-bit alpha mask (0 opaque, 255 transparent), or null.
  const TBitmap* AlphaMask() const;
};

// A PNG whose chunks end before any image data (no IDAT, a tRNS before PLTE, a file cut short)
// loads as an empty image, which the window shows as nothing open. A batch is told that the
// input is at fault; the commands put the input's name before the text.
class ENoImageData : public Exception {
 public:
  ENoImageData() : Exception("the file holds no image data") {}
};

// Loads the file the way the open command does (BMP through a picture, PNG through the PNG
// graphic) into `file`. Names the open command passes over fail with a message saying so; a PNG
// without image data fails with ENoImageData and leaves the image and graphic as they were.
void LoadAsOpenCommand(const std::string& name, TLoadedFile& file);

// What tinct-cli writes under a name: PNG for exactly ".png" or ".PNG", BMP for any other.
enum class SaveFormat { Bmp, Png };
SaveFormat SaveFormatOf(const std::string& name);

// Writes `image` under `name` in the format the name picks. BMP is written as the save command
// writes it. As PNG, an image made from the PNG file `source` keeps what that file held (depth,
// PLTE and tRNS, alpha, gAMA, pHYs, tEXt, tIME); any other image is written without gAMA.
// An empty image is refused with kNothingToWrite and no file is made, as the window refuses to
// save one.
inline constexpr const char* kNothingToWrite = "保存する画像がありません。";
void SaveAsSaveCommand(const TBitmap& image, const TLoadedFile* source, const std::string& name,
                       const TPngSaveOptions& options);

// What --help says of PNG output.
inline constexpr const char* kPngOutputHelp =
    "Output named .png or .PNG is PNG, any other BMP. A PNG input written as PNG keeps its colour "
    "type, bit depth (16-bit samples become 8), palette, transparency, alpha, gAMA, pHYs, tEXt "
    "and tIME, and every pixel a swap did not change.";

// Adds --stamp-time and --best, which set `options`.
void AddPngSaveFlags(CLI::App& command, TPngSaveOptions& options);

// The file a name stands for, through links where they can be followed, for telling whether two
// names would write one file.
std::filesystem::path ResolvedPath(const std::filesystem::path& name);

// ResolvedPath for many names in few folders: each folder is resolved once, and then only a
// name that is itself a link is followed.
class TPathResolver {
 public:
  std::filesystem::path operator()(const std::filesystem::path& name);

 private:
  std::map<std::filesystem::path, std::filesystem::path> folders_;
};

}  // namespace tinct
