#pragma once

#include <memory>
#include <string>
#include <vector>

#include "image/graphic.h"

namespace tinct {

class TBitmap;

// One entry of the program's file-format registry.
struct TFileFormat {
  std::string extension;  // without the dot, lower case
  std::string description;
  const TGraphicClass* graphicClass;
};

// What a view shows: a holder of at most one graphic, which it owns.
class TPicture {
 public:
  TPicture() = default;
  ~TPicture();
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;

  TGraphic* Graphic() const { return graphic_.get(); }
  // The held Bitmap; anything else held is replaced by a new empty Bitmap first.
  TBitmap& Bitmap();
  int Width() const { return graphic_ ? graphic_->Width() : 0; }
  int Height() const { return graphic_ ? graphic_->Height() : 0; }

  void Assign(const TPicture* source);
  void Assign(const TGraphic* source);
  void AssignTo(TGraphic& dest) const;
  // Loads through the registry by the name's extension; a failure keeps what was held.
  void LoadFromFile(const std::string& name);

  static void RegisterFileFormat(const std::string& extension, const std::string& description,
                                 const TGraphicClass& graphicClass);
  static void UnregisterGraphicClass(const TGraphicClass& graphicClass);
  static const std::vector<TFileFormat>& FileFormats();

  TNotifyEvent OnChange;
  TProgressEvent OnProgress;

 private:
  void SetGraphic(std::unique_ptr<TGraphic> graphic);
  void Changed();

  std::unique_ptr<TGraphic> graphic_;
};

}  // namespace tinct
