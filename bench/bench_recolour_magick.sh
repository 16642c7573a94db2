#!/usr/bin/env bash
# The whole process on a 2048 x 2048 RGBA sheet: tinct-cli recolour --palette --swap 0:4 beside
# ImageMagick's convert with the same thirteen -fill/-opaque pairs, PNG in and PNG out. Both
# results are compared pixel by pixel, alpha included; the best of three runs of each gives the
# ratio. The sheet shows the swapped colours only opaque, where -opaque finds them (see
# make_rgba_sheet.cpp). SIDE (2048) changes the sheet's size, for a quick check that both agree.
# usage: bench/bench_recolour_magick.sh [tinct-cli] [make_rgba_sheet]
set -euo pipefail
tinct=${1:-build-bench/tinct-cli}
maker=${2:-build-bench/bench/make_rgba_sheet}
side=${SIDE:-2048}
if ! command -v convert > /dev/null || ! convert -version 2>/dev/null | grep -q ImageMagick; then
  echo "bench_recolour_magick: skipped, ImageMagick is not installed (apt-get install imagemagick)"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$maker" "$work" "$side"
fill=()
while read -r from to; do fill+=(-fill "$to" -opaque "$from"); done < "$work/pairs.txt"

best() {  # best wall-clock seconds of three runs of the command
  local best=""
  for _ in 1 2 3; do
    local start end
    start=$(date +%s.%N)
    "$@" > /dev/null
    end=$(date +%s.%N)
    best=$(echo "$start $end ${best:-1e9}" | awk '{t = $2 - $1; print (t < $3 ? t : $3)}')
  done
  echo "$best"
}

ours=$(best "$tinct" recolour --palette "$work/sheet.hex" --swap 0:4 "$work/sheet.png" -o "$work/ours.png")
theirs=$(best convert "$work/sheet.png" "${fill[@]}" "$work/theirs.png")
if ! cmp -s <(convert "$work/ours.png" rgba:-) <(convert "$work/theirs.png" rgba:-); then
  echo "bench_recolour_magick: the two results differ" >&2
  exit 1
fi
# Two results that agree because neither swapped anything prove nothing.
if cmp -s <(convert "$work/sheet.png" rgba:-) <(convert "$work/ours.png" rgba:-); then
  echo "bench_recolour_magick: nothing was swapped" >&2
  exit 1
fi
echo "$side x $side RGBA PNG, one ramp swapped (13 colours), best of 3:"
printf '  tinct-cli recolour --palette  %8.3f s\n' "$ours"
printf '  convert -fill/-opaque x 13    %8.3f s\n' "$theirs"
echo "ratio tinct-cli / ImageMagick: $(echo "$ours $theirs" | awk '{printf "%.3f", $1 / $2}')x (goal: at most 0.1x)"
