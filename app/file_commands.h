#pragma once

#include <optional>
#include <string>

class QMimeData;

namespace tinct {

// Shown instead of the save dialogue while no conversion has completed: an empty result would
// be written as a 0-byte file that no reader accepts.
inline constexpr const char* kNothingToSave =
    "保存する画像がありません。先に変換を行ってください。";

// Shown instead of a pass while the "Before" view holds no picture: there is nothing to convert.
inline constexpr const char* kNothingToConvert =
    "変換する画像がありません。\n先に「開く」で画像ファイルを開いてください。";

// A failure to read or write a file is told in a box of three parts: what could not be done,
// the file's name on a line of its own, and the reader's or writer's own text.
inline constexpr const char* kCannotOpen = "ファイルを開けません。";
inline constexpr const char* kCannotSave = "ファイルを保存できません。";
std::string FileMessage(const char* what, const std::string& name, const std::string& why);

// Why a name of another spelling is not read (the window reads files by their name alone).
inline constexpr const char* kNamesRead =
    "読み込めるのは、名前が .bmp .BMP .png .PNG で終わるファイルだけです。";

// A PNG whose chunks end before any image data (a file cut short, a tRNS before PLTE) decodes to
// nothing; the "Before" view keeps its picture and the user is told why.
inline constexpr const char* kNoImageData =
    "画像データがありません。\n途中で切れているか、壊れています。";

// A PNG with a chunk whose checksum does not match its bytes reads as far as it goes; the user
// is told that what the view shows may be wrong.
inline constexpr const char* kDamagedFile = "ファイルが壊れています。";
inline constexpr const char* kBadChecksums =
    "チェックサムの合わないチャンクがあります。\n読み込めた分を表示します。";

// Shown once the picture of a BMP whose pixel data stop early is in "Before": the file, its
// rows, and how many of them the data did not reach (left at 0, as the reader leaves them).
inline constexpr const char* kPixelDataShort =
    "ファイル %s の画素データは途中で終わっています。%s 行のうち %s 行が足りないため、値 0 で"
    "埋めました。";

// The file a drop brings: the first of its URLs when that is a local file, else none.
std::optional<std::string> DroppedFile(const QMimeData& data);

}  // namespace tinct
