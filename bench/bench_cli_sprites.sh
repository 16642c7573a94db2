#!/usr/bin/env bash
# One tinct-cli call recolouring 1000 64 x 64 palette PNG sprites PNG -> PNG, beside a Pillow
# script doing the same swap (load, remap the 13 entries of ramp red to ramp sky-blue, save PNG),
# in the same run; prints both times and our time as a ratio of Pillow's.
#
#   bench/bench_cli_sprites.sh [TINCT_CLI] [ROUNDS]
#
# TINCT_CLI defaults to build/tinct-cli (a Release build); ROUNDS (default 3) alternates the two
# so that a busy spell of the machine falls on both, and the medians are compared. Needs Debian's
# python3-pil (the system Python, /usr/bin/python3).
set -euo pipefail
cd "$(dirname "$0")/.."

cli=$(realpath "${1:-build/tinct-cli}")
rounds=${2:-3}
count=${SPRITES:-1000}
python=/usr/bin/python3
"$python" -c 'import PIL' 2>/dev/null || {
  echo "needs Pillow for $python: apt-get install python3-pil" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"

# The sprites: the example hero on a 64 x 64 palette image of its own palette, placed a little
# differently in each, so that no two files are alike.
"$python" - "$work/in" "$count" <<'PY'
import sys
from PIL import Image
out, count = sys.argv[1], int(sys.argv[2])
hero = Image.open("examples/hero.bmp")
for i in range(count):
    sprite = Image.new("P", (64, 64), 0)
    sprite.putpalette(hero.getpalette())
    sprite.paste(hero, (i % 32, (i // 32) % 16))
    sprite.save(f"{out}/sprite{i:04}.png")
PY

cat > "$work/pillow_swap.py" <<'PY'
# Pillow doing what tinct-cli recolour --swap red:sky-blue -d OUT does to palette sprites.
import os, sys
from PIL import Image
RED, SKY_BLUE = 4, 0
lut = list(range(256))
for shade in range(13):
    lut[16 + 16 * RED + shade] = 16 + 16 * SKY_BLUE + shade
out = sys.argv[1]
for name in sys.argv[2:]:
    with Image.open(name) as im:
        im.point(lut).save(os.path.join(out, os.path.basename(name)))
PY

# Wall-clock and CPU (user + system) seconds of one command, as "wall:cpu". On a shared machine
# the wall clock also counts the time spent waiting for a core.
seconds() {
  "$python" -c 'import resource, subprocess, sys, time
t = time.perf_counter(); subprocess.run(sys.argv[1:], check=True); wall = time.perf_counter() - t
u = resource.getrusage(resource.RUSAGE_CHILDREN); print(f"{wall}:{u.ru_utime + u.ru_stime}")' "$@"
}

ours=() theirs=()
for ((r = 0; r < rounds; ++r)); do
  rm -rf "$work/ours" "$work/pillow" && mkdir -p "$work/ours" "$work/pillow"
  ours+=("$(seconds "$cli" recolour --swap red:sky-blue -d "$work/ours" "$work"/in/*.png)")
  theirs+=("$(seconds "$python" "$work/pillow_swap.py" "$work/pillow" "$work"/in/*.png)")
done

# Both give every sprite the same indices: the swap is the same.
"$python" - "$work" <<'PY'
import os, sys
from PIL import Image
work = sys.argv[1]
names = sorted(os.listdir(f"{work}/pillow"))
assert names == sorted(os.listdir(f"{work}/ours")), "different files"
for n in names[::50]:
    a, b = Image.open(f"{work}/ours/{n}"), Image.open(f"{work}/pillow/{n}")
    assert a.mode == "P" and a.tobytes() == b.tobytes(), n
PY

"$python" - "$count" "${ours[*]}" "${theirs[*]}" <<'PY'
import statistics, sys
count = sys.argv[1]
ours = [tuple(map(float, x.split(":"))) for x in sys.argv[2].split()]
theirs = [tuple(map(float, x.split(":"))) for x in sys.argv[3].split()]
print(f"{count} sprites 64 x 64, PNG -> PNG, median of {len(ours)} rounds")
for i, kind in enumerate(("wall", "CPU")):
    o = statistics.median(r[i] for r in ours)
    t = statistics.median(r[i] for r in theirs)
    print(f"  {kind:4}: tinct-cli recolour -d {o:.3f} s, Pillow script {t:.3f} s, "
          f"ratio {o / t:.2f}x (goal <= 0.30x)")
PY
