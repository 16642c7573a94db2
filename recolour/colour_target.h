#pragma once

#include <span>
#include <vector>

#include "image/color.h"

namespace tinct {

// Below this OKLCH chroma a colour counts as grey: exact greys come out of the matrices about
// 1e-10 away from the axis, while the least coloured 8-bit colour lies farther than 1e-3. A
// grey's hue is noise and is never used.
inline constexpr double kGreyChroma = 1e-4;

// The ramp `shades` rebuilt on `colour`, shade for shade, so that it keeps its shading: the
// shade whose OKLab lightness is nearest the colour's (the first of equals) becomes exactly the
// colour; every other keeps its offset from that anchor in lightness and in hue (the ramp's hue
// shift) and its chroma in proportion to the anchor's (all take the colour's chroma when the
// anchor is grey), then is clamped to lightness [0, 1] and gives up chroma, and nothing else,
// until it fits sRGB.
std::vector<TColor> RampOnColour(std::span<const TColor> shades, TColor colour);

}  // namespace tinct
