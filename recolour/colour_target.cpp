/*
 * Rebuilds a ramp on a new colour in OKLCH: the shade nearest the colour in lightness becomes the
 * colour, and every other shade is moved by its offset from that anchor, then fitted into sRGB.
 */
#include "recolour/colour_target.h"

#include <cmath>

#include "recolour/oklab.h"

namespace tinct {

std::vector<TColor> RampOnColour(std::span<const TColor> shades, TColor colour) {
  std::vector<TOkLch> lch;
  for (TColor c : shades) lch.push_back(OkLchFromColor(c));
  const TOkLch target = OkLchFromColor(colour);
  size_t anchor = 0;
  for (size_t i = 1; i < lch.size(); ++i) {
    // The strict comparison keeps the earliest shade when two are equally near.
    if (std::abs(lch[i].L - target.L) < std::abs(lch[anchor].L - target.L)) anchor = i;
  }
  std::vector<TColor> ramp;
  // With no shades the anchor search never runs and an empty ramp comes back.
  if (lch.empty()) return ramp;
  const TOkLch& a = lch[anchor];
  const bool greyAnchor = a.C < kGreyChroma;
  for (size_t i = 0; i < lch.size(); ++i) {
    if (i == anchor) {
      ramp.push_back(colour);
      continue;
    }
    const TOkLch& s = lch[i];
    TOkLch shade{target.L + (s.L - a.L), target.C, target.h};
    if (!greyAnchor) {
      // A grey anchor skips this division by its near-zero chroma. For example, with anchor C
      // 0.10, shade C 0.05 and target C 0.20, the shade gets C 0.10.
      shade.C = s.C * (target.C / a.C);
      // A grey shade stays grey whatever its hue reads as.
      if (s.C >= kGreyChroma) shade.h = target.h + HueDelta(a.h, s.h);
    }
    ramp.push_back(ColorFromOkLchFitted(shade));
  }
  return ramp;
}

}  // namespace tinct
