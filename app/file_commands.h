#pragma once

#include <optional>
#include <string>

class QMimeData;

namespace tinct {

// Shown instead of the save dialogue while no conversion has completed: an empty result would
// be written as a 0-byte file that no reader accepts.
inline constexpr const char* kNothingToSave =
    "保存する画像がありません。先に変換を行ってください。";

// A PNG whose chunks end before any image data (a file cut short, a tRNS before PLTE) decodes to
// nothing; the "Before" view keeps its picture and the user is told why. %s is the file's name.
inline constexpr const char* kNoImageData =
    "ファイル %s には画像データがありません。途中で切れているか、壊れています。";

// The file a drop brings: the first of its URLs when that is a local file, else none.
std::optional<std::string> DroppedFile(const QMimeData& data);

}  // namespace tinct
