/*
 * Holds a PNG image as a graphic: the decoded bitmap in ImageBitmap, the alpha mask in AlphaBitmap
 * and the file's other facts in plain fields. Loading lends these fields to a TOrbPNGReadStream,
 * which fills them while decoding, and then copies its results back. Saving passes the whole
 * graphic to WritePng with the row filter and level from Compression. Assign, Load and the
 * clipboard read end in SyncTransparency, and SyncingTransparency keeps SetTransparent from
 * writing the bitmap's own value back to it during that sync.
 */
#include "png/orb_png.h"

#include "image/scope_exit.h"
#include "png/decode/png_read_stream.h"
#include "png/encode/png_writer.h"

namespace tinct {

namespace {

std::unique_ptr<TGraphic> NewOrbPNG() {
  return std::make_unique<TOrbPNG>();
}

}  // namespace

const TGraphicClass TOrbPNG::kClass{"TOrbPNG", nullptr, &NewOrbPNG};

TOrbPNG::TOrbPNG()
    : AlphaBitmap(std::make_unique<TBitmap>()),
      ImageBitmap(std::make_unique<TBitmap>()),
      ModificationTime(UtcNow()) {}

TOrbPNG::~TOrbPNG() {
  AlphaBitmap.reset();
  ImageBitmap.reset();
}

void TOrbPNG::AssignTo(TGraphic* dest) const {
  if (!dest) TGraphic::AssignTo(dest);
  dest->Assign(ImageBitmap.get());
}

void TOrbPNG::Assign(const TGraphic* source) {
  // From another TOrbPNG every field is copied but HasAlpha, BitDepth, SkipMacBinary,
  // SyncingTransparency and GifControl; assigning a graphic to itself does nothing.
  if (auto* png = dynamic_cast<const TOrbPNG*>(source)) {
    if (png == this) return;
    ImageBitmap->Assign(png->ImageBitmap.get());
    AlphaBitmap->Assign(png->AlphaBitmap.get());
    ChunkSize = png->ChunkSize;
    CompressionLevel = png->CompressionLevel;
    RowFilter = png->RowFilter;
    CompressionStrategy = png->CompressionStrategy;
    CompressionMemLevel = png->CompressionMemLevel;
    CompressionWindowBits = png->CompressionWindowBits;
    CompressionThreads = png->CompressionThreads;
    Interlace = png->Interlace;
    Greyscale = png->Greyscale;
    Comment = png->Comment;
    KeptChunks = png->KeptChunks;
    BackgroundColor = png->BackgroundColor;
    TransparentKey = png->TransparentKey;
    PaletteAlpha = png->PaletteAlpha;
    Gamma = png->Gamma;
    SignificantBits = png->SignificantBits;
    ResolutionUnit = png->ResolutionUnit;
    ResolutionX = png->ResolutionX;
    ResolutionY = png->ResolutionY;
    StampTime = png->StampTime;
    ModificationTime = png->ModificationTime;
    Chromaticities = png->Chromaticities;
  } else if (source) {
    ImageBitmap->Assign(source);
  } else {
    // A null source goes to the base class and skips the transparency sync.
    TGraphic::Assign(source);
    return;
  }
  SyncTransparency(*ImageBitmap);
}

void TOrbPNG::Draw(TCanvas& canvas, const TRect& rect) const {
  ImageBitmap->Draw(canvas, rect);
}

void TOrbPNG::SetHeight(int height) {
  if (!ImageBitmap->Empty()) ImageBitmap->SetHeight(height);
  if (!AlphaBitmap->Empty()) AlphaBitmap->SetHeight(height);
  Changed(this);
}

void TOrbPNG::SetWidth(int width) {
  if (!ImageBitmap->Empty()) ImageBitmap->SetWidth(width);
  if (!AlphaBitmap->Empty()) AlphaBitmap->SetWidth(width);
  Changed(this);
}

void TOrbPNG::SetPalette(TPalettePtr palette) {
  ImageBitmap->SetPalette(std::move(palette));
  Changed(this);
}

void TOrbPNG::SetTransparent(bool value) {
  // During a sync the value came from ImageBitmap, so it is not written back to it.
  if (!SyncingTransparency && ImageBitmap->Transparent() != value)
    ImageBitmap->SetTransparent(value);
  TGraphic::SetTransparent(value);
}

void TOrbPNG::SyncTransparency(const TBitmap& bitmap) {
  // The palette is marked modified on every sync; when Transparent already matches, Changed alone
  // reports the new state.
  SetPaletteModified(true);
  if (Transparent() == bitmap.Transparent()) {
    Changed(this);
    return;
  }
  SyncingTransparency = true;
  // The flag is cleared however SetTransparent ends, an exception included.
  const ScopeExit synced([this] { SyncingTransparency = false; });
  SetTransparent(bitmap.Transparent());
}

void TOrbPNG::Load(TStream& stream, bool fromForm) {
  TOrbPNGReadStream reader;
  // Only a file read takes the graphic's SkipMacBinary; form data is read with the reader's own
  // setting.
  if (!fromForm) reader.SkipMacBinary = SkipMacBinary;
  reader.ModificationTime = &ModificationTime;
  reader.Chromaticities = &Chromaticities;
  reader.GifControl = &GifControl;
  reader.KeptChunks = &KeptChunks;
  // The mask is emptied first, so the reader starts from an empty mask.
  AlphaBitmap->Assign(nullptr);
  reader.AlphaBitmap = AlphaBitmap.get();

  {
    // The image's own progress handler is back once the read ends, however it ends.
    TProgressEvent ownProgress = ImageBitmap->OnProgress;
    const bool lend = !fromForm && OnProgress;
    if (lend) ImageBitmap->OnProgress = OnProgress;
    const ScopeExit giveBack([&] {
      if (lend) ImageBitmap->OnProgress = std::move(ownProgress);
    });
    reader.LoadBitmap(ImageBitmap.get(), stream, 0);
  }

  HasAlpha = reader.HasAlpha;
  Comment = reader.Comment;
  BackgroundColor = reader.BackgroundColor;
  TransparentKey = reader.TransparentKey;
  // Only the PaletteAlphaCount entries the file gave are kept, so a tRNS of 3 alphas stays 3 bytes
  // long.
  PaletteAlpha.assign(reader.PaletteAlpha.begin(),
                      reader.PaletteAlpha.begin() + reader.PaletteAlphaCount);
  // Form data keeps the graphic's own Interlace setting.
  if (!fromForm) Interlace = uint8_t(reader.Interlace);
  Gamma = reader.Gamma;
  ResolutionUnit = reader.ResolutionUnit;
  ResolutionX = reader.ResolutionX;
  ResolutionY = reader.ResolutionY;
  SignificantBits = reader.SignificantBits;
  BitDepth = reader.BitDepth;
  Greyscale = reader.Greyscale;
  SyncTransparency(*ImageBitmap);
}

void TOrbPNG::LoadFromStream(TStream& stream) {
  Load(stream, false);
}

void TOrbPNG::ReadData(TStream& stream) {
  Load(stream, true);
  Changed(this);
}

void TOrbPNG::WriteData(TStream& stream) const {
  // An empty image writes no bytes at all, not even a PNG signature.
  if (ImageBitmap->Empty()) return;
  SaveToStream(stream);
}

void TOrbPNG::SaveToStream(TStream& stream) const {
  WritePng(*this, Compression(), stream);
}

TPNGCompression TOrbPNG::Compression() const {
  // Only the row filter and level go into the encoding; ChunkSize and the zlib fields are not part
  // of it.
  return TPNGCompression{RowFilter, CompressionLevel};
}

void TOrbPNG::LoadFromClipboardFormat() {
  ImageBitmap->LoadFromClipboardFormat();
  SyncTransparency(*ImageBitmap);
}

void TOrbPNG::SaveToClipboardFormat() const {
  ImageBitmap->SaveToClipboardFormat();
}

}  // namespace tinct
