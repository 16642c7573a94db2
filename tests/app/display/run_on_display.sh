#!/usr/bin/env bash
# Runs the window's tests on a display of their own, as a desktop user sees the window: Xvfb with
# the openbox window manager, at the display's own scale and again at 1.5 for the frame lines.
# Skips (status 77) saying why where no display can start.
#
# run_on_display.sh PROGRAM
set -euo pipefail
program=$1

for tool in Xvfb openbox xprop; do
  command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
pids+=($!)
for _ in $(seq 300); do
  [[ -s $work/display ]] && break
  sleep 0.1
done
if [[ ! -s $work/display ]]; then
  echo "SKIP: Xvfb did not start: $(tail -3 "$work/xvfb.log")"
  exit 77
fi
export DISPLAY=:$(cat "$work/display")
openbox --sm-disable > "$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 300); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id' ||
  { echo "SKIP: openbox did not start: $(tail -3 "$work/openbox.log")"; exit 77; }

export QT_QPA_PLATFORM=xcb
# The X keyboard library passes strndup names that end at the length given, not at a zero byte,
# which AddressSanitizer's strict string checks read past; that is its reading, not a fault.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:strict_string_checks=0"
unset QT_SCALE_FACTOR
"$program"
QT_SCALE_FACTOR=1.5 "$program" --gtest_filter='*FrameLines*'
