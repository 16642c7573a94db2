#include "app/ramp_colours.h"

#include <vector>

#include "app/main_window.h"
#include "image/exceptions.h"
#include "image/palette.h"
#include "recolour/ramp_table.h"
#include "recolour/recolour_pass.h"

namespace tinct {

void TfrmMain::UseRamps(RampOptions ramps) {
  auto options = std::make_unique<const RampOptions>(std::move(ramps));
  const TRampLayout& layout = options->layout;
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
  pass_->SetSnapshot(!table);
  if (table) paletteTable_ = *table;
}

}  // namespace tinct
