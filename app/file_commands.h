#pragma once

#include <string>

namespace tinct {

// Shown instead of the save dialogue while no conversion has completed: an empty result would
// be written as a 0-byte file that no reader accepts.
inline constexpr const char* kNothingToSave =
    "保存する画像がありません。先に変換を行ってください。";

}  // namespace tinct
