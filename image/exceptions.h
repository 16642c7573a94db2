#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace tinct {

// Every failure of the system is one of these; what() is the user-facing text in UTF-8.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  // The window shows what() alone, the texts it has always shown; the command-line tool adds
  // the reason, which says what in the file was wrong ("bit count 7").
  Exception(const std::string& message, std::string reason)
      : std::runtime_error(message), reason_(std::move(reason)) {}

  const std::string& Reason() const { return reason_; }

 private:
  std::string reason_;
};

// A class name and a base class cannot be put in parentheses.
#define TINCT_EXCEPTION(Name, Base)                                   \
  class Name : public Base { /* NOLINT(bugprone-macro-parentheses) */ \
   public:                                                            \
    using Base::Base;                                                 \
  };

TINCT_EXCEPTION(EInvalidGraphic, Exception)
TINCT_EXCEPTION(EInvalidGraphicOperation, Exception)
TINCT_EXCEPTION(EConvertError, Exception)
TINCT_EXCEPTION(EOutOfResources, Exception)
TINCT_EXCEPTION(EStreamError, Exception)
TINCT_EXCEPTION(EReadError, EStreamError)
TINCT_EXCEPTION(EWriteError, EStreamError)
TINCT_EXCEPTION(EFOpenError, EStreamError)
TINCT_EXCEPTION(EFCreateError, EStreamError)

#undef TINCT_EXCEPTION

namespace msg {
inline constexpr const char* kScanLineRange = "スキャンライン のインデックスが範囲を越えました";
inline constexpr const char* kInvalidPixelFormat = "画像フォーマットが不正です";
inline constexpr const char* kAssignError = "%s を %s に代入することはできません";
inline constexpr const char* kOutOfResources = "システム リソースが足りません";
inline constexpr const char* kUnknownExtension = "拡張子 .%s の画像形式は処理できません";
inline constexpr const char* kInvalidBitmap = "ビットマップイメージが不正です";
inline constexpr const char* kStreamRead = "ストリームからの読み込みエラー";
inline constexpr const char* kStreamWrite = "ストリームへの書き込みエラー";
inline constexpr const char* kFileOpen = "ファイル %s は開けません";
inline constexpr const char* kFileCreate = "ファイル %s を作成できません";
inline constexpr const char* kNoClipboard = "クリップボードは使えません";
}  // namespace msg

// what(), and the reason in parentheses after it when the exception carries one.
std::string WithReason(const std::exception& e);

// Fills each "%s" of a message, in order, with the given texts.
std::string FormatMessage(const char* pattern, std::initializer_list<std::string> args);

}  // namespace tinct
