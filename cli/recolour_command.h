#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/batch_runner.h"
#include "cli/ramp_options.h"
#include "image/color.h"
#include "png/image_file.h"

namespace CLI {
class App;
}

namespace tinct {

class TBitmap;
class TShadeMaps;

// One pass: the colour to replace and the colour put in its place, as indices of the layout, or
// a colour of one's own (#rrggbb) that the replaced ramp is rebuilt on.
struct RampSwap {
  int from = 0;
  int to = 0;
  std::optional<TColor> colour;
};

struct RecolourOptions {
  std::vector<std::string> swaps;  // FROM:TO, applied in order
  // The same against the layout, once parsed; empty when the names wait for each image's found
  // ramps (--ramps found, or a name the layout lacks while found ramps may stand for it).
  std::vector<RampSwap> resolved;
  RampOptions ramps;  // --ramps, --palette
  std::vector<std::string> inputs;
  std::string output;   // -o, for a single input
  std::string dir;      // -d, one file of the input's name per input
  std::string format;   // --format png|bmp: -d's files in this format; empty: each input's own
  TPngSaveOptions png;  // --stamp-time, --best
  BatchOptions batch;   // with -d: -j, -r, --progress, --quiet
};

// What a recolouring did to a file, for the line tinct-cli prints about it.
struct RecolourReport {
  bool needsPalette = false;         // no palette of its own and no --palette: nothing could match
  std::vector<int> unshown;          // source ramps of swaps that found no pixel, in swap order
  std::vector<int> idle;             // ramps of swaps onto themselves, which were not run
  bool unchanged = false;            // no swap wrote a pixel
  std::optional<TRampLayout> found;  // the ramps found in the image, which `unshown` names
  std::vector<std::string> missing;  // swaps whose ramps are not among those found, skipped
};

// FROM:TO pairs of names of the layout; fails with an Exception naming the first that is not,
// and the layout's colours.
std::vector<RampSwap> ResolveSwaps(std::span<const std::string> names, const TRampLayout& layout);

// Runs the swaps in order over `input` as convert followed by copy-back would, comparing with
// and writing the colours `table` holds (the image's palette is not taken again), the swaps'
// colours being indices of `layout`, and gives `result` the image they leave. `ownPalette`
// (HasOwnPalette of the file) has a colour target rewrite the palette's entries instead of the
// pixels. `name` is what the progress line on a terminal names; empty, none is drawn. `maps`,
// when given, keeps the passes' shade maps for the next call (a batch's job gives its own).
// Pixels that `hidden` marks wholly transparent (PixelAlphaMask) show no colour: they stay, and
// count for no swap.
RecolourReport RunSwaps(const TBitmap& input, std::span<const RampSwap> swaps,
                        const TPaletteTable& table, const TRampLayout& layout, bool ownPalette,
                        const std::string& name, TBitmap& result, TShadeMaps* maps = nullptr,
                        const TBitmap* hidden = nullptr);

// Runs the swaps in order over the loaded file's image as convert followed by copy-back would,
// through the ramps ImageRamps gives (no swap: the image as it is), and writes the result
// to `output` in `format` as SaveInFormat does; `result` is given the image written.
// `showProgress` draws each pass's numbers on stderr (one file, on a terminal); `maps` is
// RunSwaps'. `names` are the swaps as written: an image swapped through its found ramps has them
// resolved against those, a swap naming a ramp not found skipped and reported; any other image,
// when `swaps` is empty, has them resolved against the layout (ResolveSwaps).
RecolourReport RecolourFile(const TLoadedFile& input, std::span<const RampSwap> swaps,
                            std::span<const std::string> names, const RampOptions& ramps,
                            const std::string& output, ImageFormat format,
                            const TPngSaveOptions& options, TBitmap& result,
                            bool showProgress = false, TShadeMaps* maps = nullptr);
// The same through the input's ramps worked out once by the caller (ImageRamps of `input`; null
// where it gives none), for a caller that writes many files of one input, as variants does.
RecolourReport RecolourFile(const TLoadedFile& input, const TImageRamps* own,
                            std::span<const RampSwap> swaps, std::span<const std::string> names,
                            const std::string& output, ImageFormat format,
                            const TPngSaveOptions& options, TBitmap& result,
                            bool showProgress = false, TShadeMaps* maps = nullptr);

// FROM:TO, each a colour of `layout` as tinct-cli names them, or TO a colour as #rrggbb; nothing
// when the text is neither.
std::optional<RampSwap> ParseSwap(const std::string& text, const TRampLayout& layout);

// "hero.png: no pixel shows the red ramp; written unchanged" (and "the swap red:red changes
// nothing" before it for a swap onto itself), or nothing when every swap found its ramp; for
// found ramps also the swaps skipped, "no ramps for sky-blue:red among those found (red, grey)".
std::string ReportLine(const std::string& name, const RecolourReport& report,
                       const TRampLayout& layout);

void AddRecolourCommand(CLI::App& app, RecolourOptions& options);
int RunRecolour(const RecolourOptions& options);

}  // namespace tinct
