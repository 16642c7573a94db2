#pragma once

namespace tinct {

// Shown when a layout of one's own names entries past the palette of the image in "Before";
// %s is the line that says which ramp and entry.
inline constexpr const char* kLayoutPastPalette =
    "色の並びのファイルが、この画像のパレットにない色を指しています。\n%s";

}  // namespace tinct
