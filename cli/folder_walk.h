#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "png/image_file.h"

namespace tinct {

class TPathResolver;

// One input of a batch.
struct TBatchInput {
  // As it is opened: the name given, or a folder's name joined with the file's path inside it.
  std::string path;
  // Where its name below the output folder starts in `path`: a given file's own name, a
  // folder's file's path inside that folder (so that its subfolders are kept).
  uint32_t nameStart = 0;
  // Its reader: a given file's by its name, a folder's file's by its first bytes.
  ImageFormat kind = ImageFormat::None;

  std::string_view OutputName() const { return std::string_view(path).substr(nameStart); }
};

struct TBatchInputs {
  std::vector<TBatchInput> files;
  // Inputs that fail before any work, by index, with the line that says why: a folder that
  // could not be read, an output that would replace another file of the batch.
  std::map<size_t, std::string> refused;
};

// The command line's inputs as a batch: a file stays as given (a missing one fails when it is
// opened); a folder gives the files in it that Tinct opens, told by their bytes, in name order,
// and with `recursive` those of its subfolders in place. Links to folders are not followed,
// hidden names (a leading '.') are passed over, and so is the folder `skip` (the output folder,
// when it lies inside an input folder, would otherwise be read back as input). `paths` is the
// batch's resolver, which CheckedInputs asks next about the outputs. The folders' files are
// told by their first bytes on up to `threads` threads.
TBatchInputs CollectInputs(const std::vector<std::string>& names, bool recursive,
                           const std::string& skip, TPathResolver& paths, unsigned threads);

// What a file's first bytes make it: PNG for PNG's signature, BMP for "BM", else what its name
// makes it (so that a damaged sprite.png is still taken, and its fault reported).
ImageFormat ImageFormatOfContent(const std::string& path);

}  // namespace tinct
