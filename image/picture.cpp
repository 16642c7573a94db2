/*
 * Holds at most one owned graphic and reports each replacement of it, and each change inside it,
 * through OnChange. Graphics are made by class: Assign clones through the source's own class, and
 * LoadFromFile picks a class from a process-wide registry by lowercased file extension. The
 * registry starts with the bmp entry, and later registrations are searched first, so they win for
 * a repeated extension.
 */
#include "image/picture.h"

#include <algorithm>
#include <cctype>

#include "image/bitmap.h"
#include "image/exceptions.h"

namespace tinct {

namespace {

std::string Lower(std::string s) {
  // tolower is given the byte as unsigned char, since a negative char argument is undefined for
  // it.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Made at first use with the entry for Bitmaps.
std::vector<TFileFormat>& Registry() {
  static std::vector<TFileFormat> formats{{"bmp", "ビットマップ", &TBitmap::kClass}};
  return formats;
}

}  // namespace

TPicture::~TPicture() = default;

void TPicture::Changed() {
  if (OnChange) OnChange(this);
}

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic) {
  graphic_ = std::move(graphic);
  // The move assignment frees the old graphic before the new one's changes are routed to the
  // picture; Changed fires even when the picture is left empty.
  if (graphic_) graphic_->OnChange = [this](void*) { Changed(); };
  Changed();
}

TBitmap& TPicture::Bitmap() {
  if (auto* bitmap = dynamic_cast<TBitmap*>(graphic_.get())) return *bitmap;
  SetGraphic(std::make_unique<TBitmap>());
  return static_cast<TBitmap&>(*graphic_);
}

void TPicture::Assign(const TPicture* source) {
  Assign(source ? source->Graphic() : static_cast<const TGraphic*>(nullptr));
}

void TPicture::Assign(const TGraphic* source) {
  if (!source) {
    SetGraphic(nullptr);
    return;
  }
  // The copy is filled before it replaces the held graphic, so an Assign that throws leaves the
  // picture as it was.
  std::unique_ptr<TGraphic> copy = source->ClassType().create();
  copy->Assign(source);
  SetGraphic(std::move(copy));
}

void TPicture::AssignTo(TGraphic& dest) const {
  if (graphic_ && graphic_->ClassType().InheritsFrom(dest.ClassType())) {
    dest.Assign(graphic_.get());
    return;
  }
  // The picture itself is what could not be assigned.
  ThrowAssignError("TPicture", dest.ClassName());
}

void TPicture::LoadFromFile(const std::string& name) {
  const size_t dot = name.rfind('.');
  const size_t slash = name.find_last_of('/');
  // A dot counts only after the last slash: "a.d/f" has no extension and matches only an entry
  // registered with an empty one, while "p/X.BMP" looks up "bmp".
  const bool hasDot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string extension = hasDot ? name.substr(dot + 1) : std::string();
  const std::string key = Lower(extension);

  const auto& formats = Registry();
  auto entry = std::find_if(formats.rbegin(), formats.rend(),
                            [&](const TFileFormat& f) { return f.extension == key; });
  if (entry == formats.rend())
    throw EInvalidGraphic(FormatMessage(msg::kUnknownExtension, {extension}));

  std::unique_ptr<TGraphic> graphic = entry->graphicClass->create();
  graphic->OnProgress = OnProgress;
  graphic->LoadFromFile(name);  // a failure frees the new graphic and keeps the old one
  SetGraphic(std::move(graphic));
}

void TPicture::RegisterFileFormat(const std::string& extension, const std::string& description,
                                  const TGraphicClass& graphicClass) {
  Registry().push_back({Lower(extension), description, &graphicClass});
}

void TPicture::UnregisterGraphicClass(const TGraphicClass& graphicClass) {
  auto& formats = Registry();
  // Entries of subclasses go too, since every entry whose class inherits from the given class is
  // removed.
  std::erase_if(formats,
                [&](const TFileFormat& f) { return f.graphicClass->InheritsFrom(graphicClass); });
}

const std::vector<TFileFormat>& TPicture::FileFormats() {
  return Registry();
}

}  // namespace tinct
