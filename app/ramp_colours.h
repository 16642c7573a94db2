#pragma once

namespace tinct {

// Shown when a layout of one's own names entries past the palette of the image in "Before";
// %s is the line that says which ramp and entry.
inline constexpr const char* kLayoutPastPalette =
    "色の並びのファイルが、この画像のパレットにない色を指しています。\n%s";

// Shown when an image without a palette is opened, or converted, under a layout given without a
// palette file: nothing says what colours its ramps have.
inline constexpr const char* kLayoutWithoutColours =
    "この画像にはパレットがありません。色の並びの色を --palette で指定してください。";

// Shown when an image without a palette is opened in which no ramp of shades is found; its lists
// are then empty and a conversion changes nothing.
inline constexpr const char* kNoRampsFound =
    "この画像には、入れ替えられる色の並びが見つかりませんでした。";

// Shown instead when the image has more colours than a sprite has.
inline constexpr const char* kTooManyColoursForRamps =
    "この画像は色が 1024 より多いため、色の並びを見つけられません。--ramps と --palette "
    "で指定してください。";

}  // namespace tinct
