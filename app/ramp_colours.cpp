#include "app/ramp_colours.h"

#include <vector>

#include "app/main_window.h"
#include "image/exceptions.h"
#include "image/palette.h"
#include "png/image_file.h"
#include "recolour/ramp_finder.h"
#include "recolour/ramp_table.h"
#include "recolour/recolour_pass.h"

namespace tinct {

void TfrmMain::UseRamps(RampOptions ramps) {
  givenRamps_ = std::make_unique<const RampOptions>(ramps);
  AdoptRamps(std::move(ramps));
}

bool TfrmMain::PassRunning() const {
  return pass_->Running() || retiredPass_;
}

void TfrmMain::RetireRunningPass() {
  if (!pass_->Running()) return;
  retiredPass_ = std::move(pass_);
  retiredRamps_ = std::move(rampOptions_);
}

void TfrmMain::AdoptBuiltInRamps() {
  RetireRunningPass();
  pass_ = std::make_unique<TRecolourPass>(*this, paletteTable_);
  rampOptions_.reset();
  SetColourItems(BuiltInColourItems());
}

void TfrmMain::ListRampsOf(const TLoadedFile& file) {
  if (givenRamps_) {
    ShowRampColoursOf(file.image);
    if (!HasOwnPalette(file) && !file.image.Image().Indexed() && !givenRamps_->palette)
      platform_.messages.ShowMessage(kLayoutWithoutColours);
    return;
  }
  if (HasOwnPalette(file) || file.image.Empty()) {
    if (rampOptions_) AdoptBuiltInRamps();
    return;
  }
  // An image without a palette swaps through the ramps found in it, as tinct-cli does: never
  // through the palette of an image opened before it. An image in which none are found gets
  // empty lists, and the user hears of it now rather than after a conversion.
  RampOptions found;
  const char* problem = nullptr;
  try {
    TFoundRamps ramps = FindRamps(file.image, file.AlphaMask());
    found.layout = std::move(ramps.layout);
    found.palette = std::move(ramps.palette);
    if (found.layout.Count() == 0) problem = kNoRampsFound;
  } catch (const Exception&) {
    found.layout = {};
    found.palette = TPaletteFile{};
    problem = kTooManyColoursForRamps;
  }
  AdoptRamps(std::move(found));
  if (problem) platform_.messages.ShowMessage(problem);
}

void TfrmMain::AdoptRamps(RampOptions ramps) {
  auto options = std::make_unique<const RampOptions>(std::move(ramps));
  const TRampLayout& layout = options->layout;
  RetireRunningPass();
  // The pass holds on to the layout, so it is made anew with the options it reads.
  pass_ = std::make_unique<TRecolourPass>(*this, paletteTable_, &layout);
  rampOptions_ = std::move(options);
  if (rampOptions_->palette) {
    SetColourItems(LayoutColourItems(layout, rampOptions_->palette->colours));
  } else if (layout.Source().empty()) {
    SetColourItems(BuiltInColourItems());
  } else {
    SetColourItems(LayoutColourItems(layout, {}));  // clear until an image shows its colours
  }
}

void TfrmMain::ShowRampColoursOf(const TBitmap& image) {
  // Only a layout of one's own without a palette file takes its colours from each image opened;
  // an image without a palette leaves them unknown.
  if (!rampOptions_ || rampOptions_->palette || rampOptions_->layout.Source().empty()) return;
  std::vector<TPaletteEntry> colours;
  if (image.Image().Indexed()) {
    colours.resize(GetPaletteEntryCount(image.Palette()));
    GetPaletteEntries(image.Palette(), 0, colours);
  }
  const std::vector<TColourItem> items = LayoutColourItems(rampOptions_->layout, colours);
  RepaintSwatches(*cmbBefore, items);
  RepaintSwatches(*cmbAfter, items);
}

void TfrmMain::TakeRampColours() {
  // The same rule as tinct-cli's: a palette image (and an image copied back from one) keeps its
  // own palette, a true-colour one takes the palette file's colours. Without a palette file it
  // is compared against the last palette seen, as the window always did.
  std::optional<TPaletteTable> table;
  try {
    table = RampTable(imgBefore->Picture().Bitmap(), beforeOwnPalette_, beforeName_, *rampOptions_);
  } catch (const Exception& e) {
    throw Exception(FormatMessage(kLayoutPastPalette, {e.what()}));
  }
  // Without colours for its ramps, an image without a palette would be compared with another
  // image's palette.
  if (!table && !beforeOwnPalette_ && !imgBefore->Picture().Bitmap().Image().Indexed())
    throw Exception(kLayoutWithoutColours);
  pass_->SetSnapshot(!table);
  if (table) paletteTable_ = *table;
}

}  // namespace tinct
