#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/bitmap.h"
#include "image/exceptions.h"

namespace tinct {

class TOrbPNG;

// The image formats a file name picks, by its last characters exactly: ".bmp" or ".BMP", ".png"
// or ".PNG". Any other spelling (".Png", ".bmp~", no extension) picks none.
enum class ImageFormat { None, Bmp, Png };
ImageFormat ImageFormatOf(const std::string& name);

// A file as the open command reads it, with what its own format needs to be written back.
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

// The mask of the pixels a PNG's alpha leaves wholly transparent (255), where that alpha is each
// pixel's own (grey with alpha, RGBA); null for any other file. A palette's alphas belong to its
// entries, and a swap moves a pixel from one entry to another with them. The mask is 8 bits a
// pixel and of the image's size.
const TBitmap* PixelAlphaMask(const TLoadedFile& file);

// Reads `name` into `file` in the format its name picks, as the open command does. A name that
// picks none fails with kNoImageFormat; any failure leaves `file` as it was. A file without
// pixels (an empty BMP, a PNG whose chunks end before its image data) reads as an empty image.
inline constexpr const char* kNoImageFormat = "not a .bmp, .BMP, .png or .PNG file";
void LoadByName(const std::string& name, TLoadedFile& file);
// The same in a format the caller chose, whatever the name says: a file found in a folder is
// read by what its first bytes are. ImageFormat::None fails with kNoImageFormat.
void LoadInFormat(const std::string& name, ImageFormat format, TLoadedFile& file);
// The same with a file of a sprite's size read whole into `bytes`, whose storage a caller
// loading many files keeps from one to the next (a larger file, a pipe or a device is read as a
// stream, as far as its reader goes).
void LoadInFormat(const std::string& name, ImageFormat format, TLoadedFile& file,
                  std::vector<uint8_t>& bytes);

// How PNG files are encoded.
struct TPngSaveOptions {
  // tIME with the time of saving; off, the graphic's ModificationTime (none when it is unset).
  bool stampTime = false;
  // The smallest file WriteBestPng finds instead of the row filters by image kind at the
  // writer's default deflate level.
  bool smallest = false;
  // Threads that may deflate a large image at once; the file is the same for any number.
  int threads = 1;
};

// Writes `image` under `name`: PNG when the name picks PNG, BMP for any other name, as the save
// command writes it. As PNG, an image made from the PNG file `source` keeps what that file held
// (depth, PLTE and tRNS, alpha, gAMA, cHRM, pHYs, texts, tIME, KeptChunks); any other image is
// written with its palette, indices and transparent colour, without gAMA. The file is replaced
// only once the image is written whole. An empty image is refused with kNothingToWrite and no file
// is made.
inline constexpr const char* kNothingToWrite = "保存する画像がありません。";
void SaveByName(const TBitmap& image, const TLoadedFile* source, const std::string& name,
                const TPngSaveOptions& options);
// The same in a format the caller chose, whatever the name says; ImageFormat::None writes what a
// name of no format is written as.
void SaveInFormat(const TBitmap& image, const TLoadedFile* source, const std::string& name,
                  ImageFormat format, const TPngSaveOptions& options);

// Adds and removes the picture registry's entry "png" for the PNG graphic.
void RegisterPngFormat();
void UnregisterPngFormat();

}  // namespace tinct
