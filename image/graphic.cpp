/*
 * Gives every graphic its shared behaviour: assignment, whose base AssignTo always throws
 * EConvertError, change notification through OnChange, comparison by the bytes each graphic
 * writes, and file loading and saving through the stream methods.
 */
#include "image/graphic.h"

#include "image/exceptions.h"
#include "image/stream.h"

namespace tinct {

bool TGraphicClass::InheritsFrom(const TGraphicClass& other) const {
  // Walks from this kind up through its parents, so a kind counts as inheriting from itself.
  for (const TGraphicClass* c = this; c; c = c->parent) {
    if (c == &other) return true;
  }
  return false;
}

void ThrowAssignError(const char* sourceName, const char* destName) {
  throw EConvertError(FormatMessage(msg::kAssignError, {sourceName, destName}));
}

void TGraphic::AssignTo(TGraphic* dest) const {
  ThrowAssignError(ClassName(), dest ? dest->ClassName() : "nil");
}

void TGraphic::Assign(const TGraphic* source) {
  if (!source) ThrowAssignError("nil", ClassName());
  source->AssignTo(this);
}

void TGraphic::Changed(void*) {
  modified_ = true;
  if (OnChange) OnChange(this);
}

bool TGraphic::Equals(const TGraphic* graphic) const {
  if (!graphic) return false;
  if (&graphic->ClassType() != &ClassType()) return false;
  // Two empty graphics of one class are equal and an empty one never equals a full one; in either
  // case no data is written.
  if (GetEmpty() || graphic->GetEmpty()) return GetEmpty() && graphic->GetEmpty();
  TMemoryStream mine, theirs;
  WriteData(mine);
  graphic->WriteData(theirs);
  return mine.Bytes() == theirs.Bytes();
}

void TGraphic::ReadData(TStream& stream) {
  LoadFromStream(stream);
}
void TGraphic::WriteData(TStream& stream) const {
  SaveToStream(stream);
}

void TGraphic::SetPalette(TPalettePtr) {}

void TGraphic::SetTransparent(bool value) {
  if (value == transparent_) return;
  transparent_ = value;
  Changed(this);
}

void TGraphic::LoadFromFile(const std::string& name) {
  TFileStream file(name, TFileMode::OpenRead);
  LoadFromStream(file);
}

void TGraphic::SaveToFile(const std::string& name) const {
  SaveFileReplacing(name, [this](TStream& stream) { SaveToStream(stream); });
}

}  // namespace tinct
