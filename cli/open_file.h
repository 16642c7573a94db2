#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "image/exceptions.h"
#include "png/image_file.h"

namespace CLI {
class App;
}

namespace tinct {

// A PNG whose chunks end before any image data (no IDAT, a tRNS before PLTE, a file cut short)
// loads as an empty image, which the window shows as nothing open. A batch is told that the
// input is at fault; the commands put the input's name before the text.
class ENoImageData : public Exception {
 public:
  ENoImageData() : Exception("the file holds no image data") {}
};

// LoadByName, and a PNG without image data fails with ENoImageData and leaves `file` as it was.
// A run-length-encoded BMP, which the window holds in direct colour, is the palette image it
// holds: its indices and colour table as the file has them. What the window reads without a
// word but a user should know (a BMP whose pixel data stop early) is said on stderr.
void LoadAsOpenCommand(const std::string& name, TLoadedFile& file);
// The same in a format the caller chose (LoadInFormat), the file read into `bytes`, which a
// batch's job keeps from one input to the next. Answers the line to tell instead of printing
// it (empty when there is none), for a batch to give as the file's warning.
[[nodiscard]] std::string LoadAsOpenCommand(const std::string& name, ImageFormat format,
                                            TLoadedFile& file, std::vector<uint8_t>& bytes);

// What --help says of PNG output.
inline constexpr const char* kPngOutputHelp =
    "Output named .png or .PNG is PNG, any other BMP. A PNG input written as PNG keeps its colour "
    "type, bit depth (16-bit samples become 8), palette, transparency, alpha, gAMA, cHRM, sRGB, "
    "iCCP, pHYs, texts (tEXt, zTXt, iTXt), tIME and other chunks safe to copy, and every pixel a "
    "swap did not change.";

// Adds --stamp-time and --best, which set `options`.
void AddPngSaveFlags(CLI::App& command, TPngSaveOptions& options);

// The file a name stands for, through links where they can be followed, for telling whether two
// names would write one file.
std::filesystem::path ResolvedPath(const std::filesystem::path& name);

// Whether two names are one file: the same device and inode where both exist (a hard link, a
// link, another spelling of the path), else the same resolved path.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// The line refusing an output that names the input, as a batch refuses it ("IN: not written: OUT
// is an input"), or empty when the output is another file.
std::string OutputIsInput(const std::string& input, const std::string& output);
// "IN: not written: OUT WHY", how every refused output is told.
std::string NotWrittenLine(const std::string& input, const std::string& output, const char* why);

}  // namespace tinct
