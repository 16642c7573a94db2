#!/usr/bin/env bash
# tinct-cli recolouring 64 x 64 RGBA sprites through the ramps it finds in each, beside a Pillow
# + numpy script that is given the ramp's colours and their replacements and only replaces them,
# in the same run: 1000 sprites (the example mage placed a little differently in each), tinct-cli
# at -j 2, the script in one process, ROUNDS rounds; prints the medians and the ratio, and checks
# that both wrote the same pixels.
#
#   bench/bench_found_ramps.sh [TINCT_CLI] [ROUNDS]
#
# TINCT_CLI defaults to build/tinct-cli (a Release build); ROUNDS defaults to 3; SPRITES (1000)
# changes the count. SWAP is the swap given to tinct-cli (purple:skin, the mage's robe onto its
# skin ramp); TARGET, a colour #rrggbb, swaps the robe to a ramp built on that colour instead
# (SWAP=purple:#rrggbb), the replacements then being what tinct-cli wrote for the first sprite.
# Needs Debian's python3-pil and python3-numpy (the system Python, /usr/bin/python3).
set -euo pipefail
cd "$(dirname "$0")/.."

cli=$(realpath "${1:-build/tinct-cli}")
rounds=${2:-3}
count=${SPRITES:-1000}
swap=${SWAP:-purple:skin}
[[ -n "${TARGET:-}" ]] && swap="${swap%%:*}:$TARGET"
python=/usr/bin/python3
"$python" -c 'import PIL, numpy' 2>/dev/null || {
  echo "needs Pillow and numpy for $python: apt-get install python3-pil python3-numpy" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"
echo "processors: $(nproc); load before: $(cut -d' ' -f1-3 /proc/loadavg); swap $swap"

"$python" - "$work/in" "$count" <<'PY'
import sys
from PIL import Image
out, count = sys.argv[1], int(sys.argv[2])
mage = Image.open("examples/mage.png").convert("RGBA")
for i in range(count):
    sprite = Image.new("RGBA", (64, 64), (0, 0, 0, 0))
    sprite.paste(mage, (i % 32, (i // 32) % 16))
    sprite.save(f"{out}/sprite{i:04}.png")
PY

# The colours the script replaces: those tinct-cli changed in the first sprite, each with what
# it became; the script is given them, and does not find them.
"$cli" recolour --swap "$swap" "$work/in/sprite0000.png" -o "$work/first.png"
"$python" - "$work/in/sprite0000.png" "$work/first.png" > "$work/pairs.txt" <<'PY'
import sys
import numpy as np
from PIL import Image
a = np.asarray(Image.open(sys.argv[1]).convert("RGBA"))
b = np.asarray(Image.open(sys.argv[2]).convert("RGBA"))
pairs = {tuple(x[:3]): tuple(y[:3]) for x, y in zip(a.reshape(-1, 4), b.reshape(-1, 4))
         if x[3] and tuple(x[:3]) != tuple(y[:3])}
for f, t in sorted(pairs.items()):
    print(*f, *t)
PY
echo "colours replaced: $(wc -l < "$work/pairs.txt")"

cat > "$work/numpy_swap.py" <<'PY'
# Pillow + numpy replacing given colours of RGBA sprites: what tinct-cli does once it has found
# the ramps and worked out the new shades.
import os, sys
import numpy as np
from PIL import Image
pairs = [tuple(map(int, line.split())) for line in open(sys.argv[1])]
keys = np.array([(p[0] << 16) | (p[1] << 8) | p[2] for p in pairs], dtype=np.uint32)
new = np.array([p[3:] for p in pairs], dtype=np.uint8)
order = np.argsort(keys)
keys, new = keys[order], new[order]
out = sys.argv[2]
for name in sys.argv[3:]:
    with Image.open(name) as im:
        a = np.array(im.convert("RGBA"))
    rgb = a[..., :3].astype(np.uint32)
    key = (rgb[..., 0] << 16) | (rgb[..., 1] << 8) | rgb[..., 2]
    at = np.searchsorted(keys, key).clip(0, len(keys) - 1)
    hit = (keys[at] == key) & (a[..., 3] > 0)
    a[..., :3][hit] = new[at[hit]]
    Image.fromarray(a, "RGBA").save(os.path.join(out, os.path.basename(name)))
PY

measure() {
  "$python" -c 'import resource, subprocess, sys, time
t = time.perf_counter(); subprocess.run(sys.argv[1:], check=True); wall = time.perf_counter() - t
u = resource.getrusage(resource.RUSAGE_CHILDREN)
print(f"{wall}:{u.ru_utime + u.ru_stime}")' "$@"
}

ours=() theirs=()
for ((r = 0; r < rounds; ++r)); do
  mkdir -p "$work/ours$r" "$work/theirs$r" && sync
  ours+=("$(measure "$cli" recolour --swap "$swap" -j 2 -d "$work/ours$r" "$work"/in/*.png)")
  theirs+=("$(measure "$python" "$work/numpy_swap.py" "$work/pairs.txt" "$work/theirs$r" \
    "$work"/in/*.png)")
done 2>/dev/null
last=$((rounds - 1))

"$python" - "$work/ours$last" "$work/theirs$last" <<'PY'
import os, sys
import numpy as np
from PIL import Image
ours, theirs = sys.argv[1], sys.argv[2]
for name in sorted(os.listdir(theirs)):
    a = np.asarray(Image.open(os.path.join(ours, name)).convert("RGBA"))
    b = np.asarray(Image.open(os.path.join(theirs, name)).convert("RGBA"))
    if not np.array_equal(a, b):
        sys.exit(f"{name}: tinct-cli and the script wrote different pixels")
print("same pixels: yes")
PY

median() { printf '%s\n' "$@" | cut -d: -f"$field" | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
field=1; ow=$(median "${ours[@]}"); tw=$(median "${theirs[@]}")
field=2; oc=$(median "${ours[@]}"); tc=$(median "${theirs[@]}")
printf '%d sprites, median of %d rounds (wall s / cpu s):\n' "$count" "$rounds"
printf '  tinct-cli recolour --swap %s -j 2: %.3f / %.3f\n' "$swap" "$ow" "$oc"
printf '  Pillow + numpy, colours given:     %.3f / %.3f\n' "$tw" "$tc"
"$python" -c 'import sys; o, t, oc, tc = map(float, sys.argv[1:])
print(f"  ratio tinct-cli / script: wall {o / t:.3f}, cpu {oc / tc:.3f}")' "$ow" "$tw" "$oc" "$tc"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
