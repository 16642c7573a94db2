#pragma once

#include <string>

namespace tinct {

// The part of a file name from its last "." on, dot included; empty when no dot follows the
// last path separator.
std::string ExtractFileExt(const std::string& name);

// Shown instead of the save dialogue while no conversion has completed: an empty result would
// be written as a 0-byte file that no reader accepts.
inline constexpr const char* kNothingToSave =
    "保存する画像がありません。先に変換を行ってください。";

}  // namespace tinct
