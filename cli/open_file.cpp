/*
 * Loads an image the way the open command does, reports a BMP whose pixel data stop early,
 * registers the PNG save flags, and tells whether an output path names an input. A load goes into
 * a local TLoadedFile first; only when it succeeds are its name, image and PNG data moved into the
 * caller's file. Two paths are compared first by asking the file system whether they are one file.
 * When that fails, as it does for an output not yet written, their resolved paths are compared
 * instead.
 */
#include "cli/open_file.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "image/bmp_io.h"
#include "image/stream.h"
#include "png/orb_png.h"

namespace tinct {

namespace {

// The window keeps a run-length-encoded file in direct colour beside its colour table; read
// again from the bytes it keeps, it is the palette image it holds.
void KeepRleIndices(TBitmap& image) {
  const std::vector<uint8_t>& file = image.Image().keptFile;
  // No kept bytes means there is nothing to reread, and the image stays as it was loaded.
  if (file.empty()) return;
  TBorrowedMemoryStream bytes(file);
  // The kept bytes are read again for their indices, and the result replaces the direct-colour
  // image.
  image.SetImage(ReadBmp(bytes, TRleRead::Indices));
}

std::string MissingRowsNote(const std::string& name, const TBitmap& image) {
  const TBitmapImage& held = image.Image();
  // With no missing rows the note is empty, so the caller prints nothing; with 10 of 100 rows
  // missing it reads "x.bmp: the pixel data stop early: 10 of 100 rows are missing, left black".
  if (held.missingRows == 0) return {};
  return name + ": the pixel data stop early: " + std::to_string(held.missingRows) + " of " +
         std::to_string(held.height) + " rows are missing, left " +
         (held.Indexed() ? "at index 0" : "black");
}

}  // namespace

void LoadAsOpenCommand(const std::string& name, TLoadedFile& file) {
  // A scratch buffer that is dropped after this one load.
  std::vector<uint8_t> bytes;
  if (const std::string note = LoadAsOpenCommand(name, ImageFormatOf(name), file, bytes);
      !note.empty())
    std::cerr << note << "\n";
}

std::string LoadAsOpenCommand(const std::string& name, ImageFormat format, TLoadedFile& file,
                              std::vector<uint8_t>& bytes) {
  // Loading into a local means `file` keeps its old contents if LoadInFormat or the check below
  // throws.
  TLoadedFile loaded;
  LoadInFormat(name, format, loaded, bytes);
  if (loaded.png && loaded.image.Empty()) throw ENoImageData();
  // Only a non-PNG input can carry kept RLE bytes.
  if (!loaded.png) KeepRleIndices(loaded.image);
  file.name = loaded.name;
  file.image.Assign(&loaded.image);
  file.png = std::move(loaded.png);
  // The note is read from the image now held by `file`, after the assignment.
  return MissingRowsNote(name, file.image);
}

void AddPngSaveFlags(CLI::App& command, TPngSaveOptions& options) {
  command.add_flag("--stamp-time", options.stampTime,
                   "PNG output: write the time of saving as its tIME (else a PNG input's own, if "
                   "it has one)");
  command.add_flag(
      "--best", options.smallest,
      "PNG output: try every row filter, deflate the best at libdeflate's level 11, keep the "
      "smallest file");
}

std::filesystem::path ResolvedPath(const std::filesystem::path& name) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::weakly_canonical(name, error);
  if (error) path = std::filesystem::absolute(name, error).lexically_normal();
  return path;
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  // equivalent reports false with an error when either path does not exist, and the comparison
  // then falls back to the resolved names.
  if (std::filesystem::equivalent(a, b, error)) return true;
  return ResolvedPath(a) == ResolvedPath(b);
}

std::string OutputIsInput(const std::string& input, const std::string& output) {
  if (!SameFile(input, output)) return {};
  return NotWrittenLine(input, output, "is an input");
}

std::string NotWrittenLine(const std::string& input, const std::string& output, const char* why) {
  return input + ": not written: " + output + " " + why;
}

}  // namespace tinct
