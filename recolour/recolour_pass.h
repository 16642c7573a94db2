#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "recolour/palette_table.h"
#include "recolour/recolour_host.h"

namespace tinct {

class TBitmap;
struct TBitmapImage;
class TRampLayout;
class TShadeMap;
class TShadeMaps;

inline constexpr const char* kStopPrompt = "処理を中断するにはここをクリックしてください。";
// The stop label's caption once clicked; the pass stops when it finds it.
inline constexpr const char* kStopMarker = "中止中";
inline constexpr const char* kCompletedMessage = "処理が完了しました！";
// Added under the completed message when the pass changed no pixel, so that a swap that found
// nothing to swap is not taken for one that worked.
inline constexpr const char* kNothingSwappedLine = "左で選んだ色の画素は一つもありませんでした。";
inline constexpr const char* kStoppedMessage = "ユーザーによって中止されました。";

// The progress bar's maximum for an image of `pixels` pixels: 240 more than the pixel count, so
// the bar never quite fills, held to what a 32-bit bar can take.
int32_t ProgressMaximumFor(int64_t pixels);

// The ramp swap over one image. The pass object lives as long as its host, so that a convert
// reached from inside the pass's own dispatch is recognised and does nothing.
class TRecolourPass {
 public:
  // The host's selections are indices into `layout`, the built-in one when none is given; the
  // layout must outlive the pass.
  TRecolourPass(TRecolourHost& host, TPaletteTable& table, const TRampLayout* layout = nullptr);
  ~TRecolourPass();
  TRecolourPass(const TRecolourPass&) = delete;
  TRecolourPass& operator=(const TRecolourPass&) = delete;

  // One pass over `before` (the Bitmap the "Before" view holds): snapshot its palette, walk a
  // work copy comparing every pixel with the thirteen source shades, then hand the result to the
  // host, or drop it when the stop label was clicked. Does nothing while a pass is running.
  void Run(const TBitmap& before);
  bool Running() const { return running_; }

  // Off, the pass compares against the table as the caller filled it (from a palette file)
  // instead of taking the image's own palette first.
  void SetSnapshot(bool snapshot) { snapshot_ = snapshot; }
  // On, the image's palette is its own (not a grey file's ramp): a colour target then rewrites
  // the source ramp's entries of that palette and leaves every pixel's index. Off, it rewrites
  // the pixels, as a ramp target does.
  void SetOwnPalette(bool own) { ownPalette_ = own; }
  // Whether the last completed or stopped pass wrote any pixel, even with its own colour.
  bool Wrote() const { return workWritten_; }
  // Pixels that `mask` (an 8-bit mask of the image's size, 255 where a pixel is wholly
  // transparent, or null) hides show no colour: they match no shade and keep their value. A
  // mask of another size hides nothing. It must outlive the passes run with it.
  void SetHiddenPixels(const TBitmap* mask) { hiddenMask_ = mask; }
  // Takes its shade maps from `maps` (which must outlive the pass) instead of its own, so that
  // passes over many images share them.
  void ShareShadeMaps(TShadeMaps& maps) { maps_ = &maps; }

 private:
  // The pass under the wait panel, up to the closing message; true when it completed.
  // `swapped` tells whether the completed pass found the source colour and changed a pixel.
  bool RunCovered(const TBitmap& before, bool& swapped);
  bool Walk(TBitmap& work);
  void RecolourEntries(TBitmap& work);
  // Reads the host's selections and, when they changed, the colours they compare and write.
  void Select();
  void CompareShade(TBitmap& work, int x, int y, int shade);
  void MakeWorkOwn(TBitmap& work, int64_t upTo);
  void FillPixel(TBitmap& work, int x, int y);
  bool Hidden(int x, int y) const;
  int ShadesOf(int source) const;
  const TShadeMap& MapFor(const TBitmap& work);
  void RunPixels(TBitmap& work, int64_t first, int64_t last);
  bool DispatchPoint(int64_t finished);
  void ShowProgress(int64_t finished);

  TRecolourHost& host_;
  TPaletteTable& table_;
  const TRampLayout& layout_;
  bool snapshot_ = true;
  bool ownPalette_ = false;
  bool running_ = false;
  int32_t maximum_ = 0;
  int64_t shown_ = 0;  // the finished-pixel count the bar and label show
  bool workWritten_ = false;
  // The image the work copy was made from, while the work copy's own store is being filled from
  // it pixel by pixel as the walk goes; null while the two share and when the store came whole.
  const TBitmapImage* source_ = nullptr;
  const TBitmap* hiddenMask_ = nullptr;
  const TBitmapImage* hidden_ = nullptr;  // the mask's pixels while a pass runs with one
  std::unique_ptr<TShadeMaps> ownMaps_;   // made when no shared ones were given
  TShadeMaps* maps_ = nullptr;
  const TShadeMap* map_ = nullptr;  // the one this pass works with, one of maps_
  // The selections last read in this pass, the source ramp's colours shade by shade and what each
  // is written as (empty: no target); `selected_` counts each change, `mapSelected_` the one map_
  // serves.
  bool selRead_ = false;
  int selSource_ = -1, selTarget_ = -1;
  std::optional<TColor> selOther_;
  std::vector<TColor> from_, to_;
  int64_t selected_ = 0, mapSelected_ = -1;
};

}  // namespace tinct
