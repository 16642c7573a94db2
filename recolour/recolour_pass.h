#pragma once

#include <cstdint>
#include <memory>

#include "recolour/palette_table.h"
#include "recolour/recolour_host.h"

namespace tinct {

class TBitmap;
class TShadeMap;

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
  TRecolourPass(TRecolourHost& host, TPaletteTable& table);
  ~TRecolourPass();
  TRecolourPass(const TRecolourPass&) = delete;
  TRecolourPass& operator=(const TRecolourPass&) = delete;

  // One pass over `before` (the Bitmap the "Before" view holds): snapshot its palette, walk a
  // work copy comparing every pixel with the thirteen source shades, then hand the result to the
  // host, or drop it when the stop label was clicked. Does nothing while a pass is running.
  void Run(const TBitmap& before);
  bool Running() const { return running_; }

 private:
  // The pass under the wait panel, up to the closing message; true when it completed.
  // `swapped` tells whether the completed pass found the source colour and changed a pixel.
  bool RunCovered(const TBitmap& before, bool& swapped);
  bool Walk(TBitmap& work);
  void CompareShade(TBitmap& work, int x, int y, int shade);
  void RunPixels(TBitmap& work, int64_t first, int64_t last);
  bool DispatchPoint(int64_t finished);
  void ShowProgress(int64_t finished);

  TRecolourHost& host_;
  TPaletteTable& table_;
  bool running_ = false;
  int32_t maximum_ = 0;
  int64_t shown_ = 0;  // the finished-pixel count the bar and label show
  bool workWritten_ = false;
  std::unique_ptr<TShadeMap> map_;
};

}  // namespace tinct
