#include "recolour/recolour_pass.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "image/bitmap.h"
#include "image/canvas.h"
#include "image/palette.h"
#include "image/scope_exit.h"
#include "recolour/colour_target.h"
#include "recolour/ramp_layout.h"
#include "recolour/shade_map.h"

namespace tinct {

namespace {
// Pixels worked through between two questions to the host: short enough (tens of microseconds)
// that a due dispatch is hardly delayed, long enough that asking costs nothing.
constexpr int64_t kRunPixels = 16384;
}  // namespace

int32_t ProgressMaximumFor(int64_t pixels) {
  return int32_t(std::min<int64_t>(pixels + 240, INT32_MAX));
}

TRecolourPass::TRecolourPass(TRecolourHost& host, TPaletteTable& table, const TRampLayout* layout)
    : host_(host), table_(table), layout_(layout ? *layout : TRampLayout::BuiltIn()) {}

TRecolourPass::~TRecolourPass() = default;

void TRecolourPass::Run(const TBitmap& before) {
  if (running_) return;
  running_ = true;
  // The closing message is still part of the pass: a convert reached from it does nothing.
  const ScopeExit ended([this] { running_ = false; });
  bool swapped = false;
  const bool completed = RunCovered(before, swapped);
  if (!completed) {
    host_.ShowMessage(kStoppedMessage);
  } else if (swapped) {
    host_.ShowMessage(kCompletedMessage);
  } else {
    host_.ShowMessage(std::string(kCompletedMessage) + "\n" + kNothingSwappedLine);
  }
}

bool TRecolourPass::RunCovered(const TBitmap& before, bool& swapped) {
  // The window is uncovered again however the pass ends; an error itself is the caller's to show.
  const ScopeExit uncover([this] {
    map_ = nullptr;
    source_ = nullptr;
    host_.SetProgressLabelVisible(false);
    host_.SetWaitPanelVisible(false);
  });
  host_.SetWaitPanelVisible(true);
  host_.SetStopCaption(kStopPrompt);
  host_.SetProgressLabelVisible(true);
  if (snapshot_) SnapshotPalette(before, table_);
  selRead_ = false;  // the table may hold other colours now
  // Shares the "Before" image until the first write; a handler that opens another image
  // during the pass replaces the view's image, not this one.
  auto work = std::make_unique<TBitmap>();
  work->Assign(&before);
  workWritten_ = false;
  shown_ = 0;
  map_ = nullptr;
  host_.SetProgressMaximum(ProgressMaximumFor(int64_t(work->Width()) * work->Height()));
  host_.SetProgressPosition(0);
  maximum_ = host_.ProgressMaximum();

  // Kept to tell afterwards whether the pass changed anything, and to fill the work copy from;
  // a handler run inside the pass may give the "Before" view another image.
  TBitmap original;
  original.Assign(&before);
  bool completed = true;
  if (ownPalette_ && before.Image().Indexed() && host_.OtherColour()) {
    RecolourEntries(*work);
  } else {
    completed = Walk(*work);
  }
  if (completed) {
    // A pixel matched and was written; with two different ramps picked, it counts once the
    // pixels differ (ramps that share their colours, such as a palette of zeros, change nothing).
    // A colour target may leave every index as it was: its palette holds the change.
    swapped =
        workWritten_ && (host_.OtherColour() || host_.SourceColour() == host_.TargetColour() ||
                         work->Image().pixels != original.Image().pixels);
    host_.PassCompleted(*work);
  }
  return completed;  // the work copy goes before the window is uncovered
}

bool TRecolourPass::Walk(TBitmap& work) {
  const int width = work.Width();
  const int64_t total = int64_t(width) * work.Height();
  // Every point is put to the host until it answers that no dispatch is due; from there whole
  // runs of pixels go through the shade map, which gives the pixels the comparisons would.
  bool due = true;
  int64_t finished = 0;
  while (finished < total) {
    if (!due) {
      const int64_t end = std::min(total, finished + kRunPixels);
      RunPixels(work, finished, end);
      // The run's last dispatch point: after the last shade of its last pixel, which is not yet
      // counted as finished there.
      due = host_.DispatchDue();
      if (due && !DispatchPoint(end - 1)) return false;
      finished = end;
      continue;
    }
    const int x = int(finished % width);
    const int y = int(finished / width);
    if (source_) FillPixel(work, x, y);
    const int shades = ShadesOf(host_.SourceColour());
    for (int shade = 0; shade < shades; ++shade) {
      CompareShade(work, x, y, shade);
      due = host_.DispatchDue();
      if (due && !DispatchPoint(finished)) return false;
    }
    ++finished;
  }
  ShowProgress(total);
  return true;
}

// A pixel is compared with every shade of the source ramp; with no source, as often as the
// longest ramp has shades, matching nothing.
int TRecolourPass::ShadesOf(int source) const {
  return layout_.Contains(source) ? int(layout_.Ramp(source).entries.size())
                                  : layout_.LongestRamp();
}

void TRecolourPass::Select() {
  const int source = host_.SourceColour();
  const std::optional<TColor> other = host_.OtherColour();
  const int target = other ? -1 : host_.TargetColour();
  if (selRead_ && source == selSource_ && target == selTarget_ && other == selOther_) return;
  selRead_ = true;
  selSource_ = source;
  selTarget_ = target;
  selOther_ = other;
  ++selected_;
  from_.clear();
  to_.clear();
  if (!layout_.Contains(source)) return;
  const std::vector<int>& s = layout_.Ramp(source).entries;
  for (int e : s) from_.push_back(EntryColour(table_, e));
  if (other) {
    to_ = RampOnColour(from_, *other);
  } else if (layout_.Contains(target)) {
    const std::vector<int>& t = layout_.Ramp(target).entries;
    for (size_t i = 0; i < s.size(); ++i) {
      to_.push_back(
          EntryColour(table_, t[size_t(MatchingShade(int(i), int(s.size()), int(t.size())))]));
    }
  }
}

void TRecolourPass::CompareShade(TBitmap& work, int x, int y, int shade) {
  TCanvas& canvas = work.Canvas();
  const TColor pixel = canvas.Pixels(x, y);
  Select();
  if (size_t(shade) >= from_.size() || pixel != from_[size_t(shade)] || to_.empty()) return;
  if (!workWritten_) MakeWorkOwn(work, int64_t(y) * work.Width() + x + 1);
  canvas.SetPixels(x, y, to_[size_t(shade)]);
  workWritten_ = true;
}

// The source ramp's entries of the image's palette take the colours, in one step: indices and
// every other entry stay as they are.
void TRecolourPass::RecolourEntries(TBitmap& work) {
  Select();
  const int64_t total = int64_t(work.Width()) * work.Height();
  workWritten_ = !to_.empty() && MapFor(work).WritesAny(work.Image(), 0, total);
  if (!to_.empty()) {
    std::vector<TPaletteEntry> entries(GetPaletteEntryCount(work.Palette()));
    GetPaletteEntries(work.Palette(), 0, entries);
    const std::vector<int>& ramp = layout_.Ramp(selSource_).entries;
    for (size_t i = 0; i < ramp.size(); ++i) {
      if (size_t(ramp[i]) >= entries.size()) continue;  // a short palette: the shade is black
      TPaletteEntry& e = entries[size_t(ramp[i])];
      e.red = RedOf(to_[i]);
      e.green = GreenOf(to_[i]);
      e.blue = BlueOf(to_[i]);
    }
    work.SetPalette(CreatePalette(entries));
  }
  ShowProgress(total);
}

// At the first write the work copy stops sharing the source's pixels. Its pixels [0, upTo) and
// the rows' padding are copied at once; the walk fills every later pixel as it reaches it, so
// that a swap reads and writes each pixel once instead of copying the image first. Pixels of
// less than a byte share bytes with their neighbours, and such an image is copied whole.
void TRecolourPass::MakeWorkOwn(TBitmap& work, int64_t upTo) {
  const TBitmapImage& from = work.Image();  // held by the pass's `original` from here on
  if (from.bitsPerPixel < 8) {
    work.MutableImage();
    return;
  }
  std::unique_ptr<TBitmapImage> store = from.CloneUnfilled();
  const size_t bytes = size_t(from.bitsPerPixel / 8);
  const size_t rowBytes = size_t(from.width) * bytes;
  for (int y = 0; y < from.height; ++y) {
    const int64_t copied = std::clamp<int64_t>(upTo - int64_t(y) * from.width, 0, from.width);
    std::memcpy(store->Row(y), from.Row(y), size_t(copied) * bytes);
    std::memcpy(store->Row(y) + rowBytes, from.Row(y) + rowBytes, from.stride - rowBytes);
  }
  source_ = &from;
  work.SetImage(std::move(store));
}

void TRecolourPass::FillPixel(TBitmap& work, int x, int y) {
  const size_t bytes = size_t(source_->bitsPerPixel / 8);
  std::memcpy(work.MutableImage().Row(y) + size_t(x) * bytes, source_->Row(y) + size_t(x) * bytes,
              bytes);
}

const TShadeMap& TRecolourPass::MapFor(const TBitmap& work) {
  if (map_ && mapSelected_ == selected_) return *map_;
  if (!maps_) {
    ownMaps_ = std::make_unique<TShadeMaps>();
    maps_ = ownMaps_.get();
  }
  map_ = &maps_->For(work.Image(), from_, to_);
  mapSelected_ = selected_;
  return *map_;
}

void TRecolourPass::RunPixels(TBitmap& work, int64_t first, int64_t last) {
  Select();
  MapFor(work);
  if (!workWritten_) {
    if (!map_->WritesAny(work.Image(), first, last)) return;
    MakeWorkOwn(work, first);
    workWritten_ = true;
  }
  TBitmapImage& store = work.MutableImage();
  map_->Apply(source_ ? *source_ : store, store, first, last);
}

bool TRecolourPass::DispatchPoint(int64_t finished) {
  ShowProgress(finished);
  host_.ProcessMessages();
  return host_.StopCaption() != kStopMarker;
}

void TRecolourPass::ShowProgress(int64_t finished) {
  if (finished == shown_) return;
  shown_ = finished;
  host_.SetProgressPosition(int32_t(std::min<int64_t>(finished, maximum_)));
  host_.SetProgressText(std::to_string(host_.ProgressPosition()) + "/" + std::to_string(maximum_));
}

}  // namespace tinct
