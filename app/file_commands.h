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

// Shown once the picture of a BMP whose pixel data stop early is in "Before": the file, its
// rows, and how many of them the data did not reach (left at 0, as the reader leaves them).
inline constexpr const char* kPixelDataShort =
    "ファイル %s の画素データは途中で終わっています。%s 行のうち %s 行が足りないため、値 0 で"
    "埋めました。";

// The file a drop brings: the first of its URLs when that is a local file, else none.
std::optional<std::string> DroppedFile(const QMimeData& data);

}  // namespace tinct
