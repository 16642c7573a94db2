#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "image/palette.h"

namespace tinct {

class TCanvas;
class TGraphic;
class TStream;

struct TRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

// A graphic kind: its class name, its parent kind and how to make one. The file-format registry
// holds these, and "derives from" walks the parent chain.
struct TGraphicClass {
  const char* name;
  const TGraphicClass* parent;
  std::unique_ptr<TGraphic> (*create)();

  bool InheritsFrom(const TGraphicClass& other) const;
};

enum class TProgressStage { Starting, Running, Ending };

using TNotifyEvent = std::function<void(void* sender)>;
using TProgressEvent =
    std::function<void(void* sender, TProgressStage stage, uint8_t percent, bool redrawNow,
                       const TRect& rect, const std::string& msg)>;

// The image kind shared by the Bitmap and the PNG graphic.
class TGraphic {
 public:
  virtual ~TGraphic() = default;
  TGraphic(const TGraphic&) = delete;
  TGraphic& operator=(const TGraphic&) = delete;

  virtual const TGraphicClass& ClassType() const = 0;
  const char* ClassName() const { return ClassType().name; }

  virtual void AssignTo(TGraphic* dest) const;
  virtual void Assign(const TGraphic* source);
  virtual void Changed(void* sender);
  virtual void Draw(TCanvas& canvas, const TRect& rect) const = 0;
  virtual bool Equals(const TGraphic* graphic) const;
  virtual bool GetEmpty() const = 0;
  virtual int GetHeight() const = 0;
  virtual const TPalette* GetPalette() const { return nullptr; }
  virtual bool GetTransparent() const { return transparent_; }
  virtual int GetWidth() const = 0;
  // Form data of a graphic stored with the window; the base reads and writes the file form.
  virtual void ReadData(TStream& stream);
  virtual void SetHeight(int height) = 0;
  virtual void SetPalette(TPalettePtr palette);
  virtual void SetTransparent(bool value);
  virtual void SetWidth(int width) = 0;
  virtual void WriteData(TStream& stream) const;
  virtual void LoadFromFile(const std::string& name);
  virtual void SaveToFile(const std::string& name) const;
  virtual void LoadFromStream(TStream& stream) = 0;
  virtual void SaveToStream(TStream& stream) const = 0;

  int Width() const { return GetWidth(); }
  int Height() const { return GetHeight(); }
  bool Empty() const { return GetEmpty(); }
  const TPalette* Palette() const { return GetPalette(); }
  bool Transparent() const { return GetTransparent(); }

  bool Modified() const { return modified_; }
  void SetModified(bool value) { modified_ = value; }
  bool PaletteModified() const { return paletteModified_; }
  void SetPaletteModified(bool value) { paletteModified_ = value; }

  TNotifyEvent OnChange;
  TProgressEvent OnProgress;

 protected:
  TGraphic() = default;
  // Sets the flag without signalling a change (for Assign, which signals once at its end).
  void SetTransparentFlag(bool value) { transparent_ = value; }

 private:
  bool modified_ = false;
  bool transparent_ = false;
  bool paletteModified_ = false;
};

// The assignment failure: "<source> を <dest> に代入することはできません".
[[noreturn]] void ThrowAssignError(const char* sourceName, const char* destName);

}  // namespace tinct
