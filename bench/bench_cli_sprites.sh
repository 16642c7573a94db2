#!/usr/bin/env bash
# tinct-cli recolouring 64 x 64 palette PNG sprites PNG -> PNG, beside a Pillow script doing the
# same swap (load, remap the 13 entries of ramp red to ramp sky-blue, save PNG), in the same run:
#
# 1. 1000 sprites in one call, with every processor (tinct-cli's default -j) and with -j 1,
#    alternated with the Pillow script and with the sprites split among as many -j 1 processes
#    as there are processors (what the machine gives), for ROUNDS rounds; prints the medians and
#    the ratios.
# 2. A tree of 100,000 sprites in 100 folders (-r), with every processor and with -j 1: time,
#    files a second and peak memory (max RSS) of each.
#
#   bench/bench_cli_sprites.sh [TINCT_CLI] [ROUNDS]
#
# TINCT_CLI defaults to build/tinct-cli (a Release build); ROUNDS defaults to 3. SPRITES (1000),
# TREE (100000; 0 leaves the tree out) and FOLDERS (100) change the sizes. The processor count
# the figures were taken with is printed: on a bigger machine the speed-up grows with it. Wall
# times count the waits for a core on a shared machine, so the load average is printed before
# and after, and CPU times (user + system) beside the wall times. Needs Debian's python3-pil
# (the system Python, /usr/bin/python3).
set -euo pipefail
cd "$(dirname "$0")/.."

cli=$(realpath "${1:-build/tinct-cli}")
rounds=${2:-3}
count=${SPRITES:-1000}
tree=${TREE:-100000}
folders=${FOLDERS:-100}
python=/usr/bin/python3
"$python" -c 'import PIL' 2>/dev/null || {
  echo "needs Pillow for $python: apt-get install python3-pil" >&2
  exit 1
}
processors=$(nproc)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"

echo "processors: $processors; load before: $(cut -d' ' -f1-3 /proc/loadavg)"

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

# Wall-clock and CPU (user + system) seconds and peak memory (KiB) of one command, as
# "wall:cpu:maxrss".
measure() {
  "$python" -c 'import resource, subprocess, sys, time
t = time.perf_counter(); subprocess.run(sys.argv[1:], check=True); wall = time.perf_counter() - t
u = resource.getrusage(resource.RUSAGE_CHILDREN)
print(f"{wall}:{u.ru_utime + u.ru_stime}:{u.ru_maxrss}")' "$@"
}

# Each command writes into a new folder, made and written back (sync) before it starts: no
# command pays for the kernel's deferred work on files an earlier one made or the clean-up
# deleted (with only 2 processors, deleting 3000 files just before the -j 2 run slowed it
# by a fifth). The folders go with the work folder at the end.
fresh() {
  mkdir -p "$1" && sync
}

# What the machine itself gives: the same sprites split into `processors` parts, each done by a
# tinct-cli -j 1 process of its own, all side by side. The same work as -j 1, with nothing shared
# but the machine: processors of a virtual machine may be halves of one core, each slower while
# the other is busy, and the kernel makes the files of one folder one at a time. (Each process
# pays its own start, and the Python script starts them one after another.)
measure_split() {
  "$python" -c 'import subprocess, sys, time
n, cli, out, names = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4:]
parts = [names[len(names) * i // n:len(names) * (i + 1) // n] for i in range(n)]
t = time.perf_counter()
runs = [subprocess.Popen([cli, "recolour", "--swap", "red:sky-blue", "-j", "1", "-d", out, *part])
        for part in parts]
assert all(run.wait() == 0 for run in runs)
print(time.perf_counter() - t)' "$processors" "$cli" "$@"
}

all=() one=() theirs=() split=()
for ((r = 0; r < rounds; ++r)); do
  fresh "$work/all$r"
  all+=("$(measure "$cli" recolour --swap red:sky-blue -d "$work/all$r" "$work"/in/*.png)")
  fresh "$work/pillow$r"
  theirs+=("$(measure "$python" "$work/pillow_swap.py" "$work/pillow$r" "$work"/in/*.png)")
  fresh "$work/one$r"
  one+=("$(measure "$cli" recolour --swap red:sky-blue -j 1 -d "$work/one$r" "$work"/in/*.png)")
  fresh "$work/split$r"
  split+=("$(measure_split "$work/split$r" "$work"/in/*.png)")
done 2>/dev/null  # the closing counts
last=$((rounds - 1))

# Both give every sprite the same indices: the swap is the same; every job count the same bytes.
"$python" - "$work" "$last" <<'PY'
import os, sys
from PIL import Image
work, last = sys.argv[1], sys.argv[2]
all, one, split, pillow = (f"{work}/{kind}{last}" for kind in ("all", "one", "split", "pillow"))
names = sorted(os.listdir(pillow))
assert names == sorted(os.listdir(all)) == sorted(os.listdir(one)) == sorted(os.listdir(split))
for n in names:
    assert open(f"{all}/{n}", "rb").read() == open(f"{one}/{n}", "rb").read(), n
    assert open(f"{split}/{n}", "rb").read() == open(f"{one}/{n}", "rb").read(), n
for n in names[::50]:
    a, b = Image.open(f"{all}/{n}"), Image.open(f"{pillow}/{n}")
    assert a.mode == "P" and a.tobytes() == b.tobytes(), n
PY

"$python" - "$count" "$processors" "${all[*]}" "${one[*]}" "${theirs[*]}" "${split[*]}" <<'PY'
import statistics, sys
count, n = sys.argv[1], sys.argv[2]
runs = [[tuple(map(float, x.split(":"))) for x in arg.split()] for arg in sys.argv[3:6]]
split = statistics.median(map(float, sys.argv[6].split()))
print(f"{count} sprites 64 x 64, PNG -> PNG, one swap, median of {len(runs[0])} rounds")
for i, kind in enumerate(("wall", "CPU")):
    a, o, t = (statistics.median(r[i] for r in run) for run in runs)
    print(f"  {kind:4}: tinct-cli -j {n} {a:.3f} s, -j 1 {o:.3f} s, Pillow script {t:.3f} s")
    print(f"        -j {n} / Pillow {a / t:.3f}x" + (" (goal <= 0.15x)" if i == 0 else "") +
          f", -j 1 / Pillow {o / t:.3f}x, -j {n} speed-up over -j 1 {o / a:.2f}x" +
          (" (goal >= 1.8x on 2 processors)" if i == 0 else ""))
one = statistics.median(r[0] for r in runs[1])
print(f"  split: the sprites shared among {n} tinct-cli -j 1 processes side by side {split:.3f} s, "
      f"speed-up over -j 1 {one / split:.2f}x: what the machine gives")
PY

if ((tree > 0)); then
  # The tree: copies of the sprites, `tree / folders` to a folder.
  "$python" - "$work/in" "$work/tree" "$count" "$tree" "$folders" <<'PY'
import os, shutil, sys
src, root, count, total, folders = sys.argv[1], sys.argv[2], *map(int, sys.argv[3:6])
per = total // folders
for f in range(folders):
    d = f"{root}/d{f:03}"
    os.makedirs(d)
    for i in range(per):
        shutil.copyfile(f"{src}/sprite{(f * per + i) % count:04}.png", f"{d}/sprite{i:05}.png")
PY
  total=$(( tree / folders * folders ))
  runs=()
  for jobs in "$processors" 1; do
    rm -rf "$work/tree-out" && sync
    # The inputs read once beforehand, for each run alike: the system may have let cached files
    # go since they were made, and the first run then waited for the disk.
    find "$work/tree" -type f -exec cat {} + >/dev/null
    runs+=("$(measure "$cli" recolour --swap red:sky-blue -j "$jobs" -r "$work/tree" \
      -d "$work/tree-out" 2>/dev/null)")
    written=$(find "$work/tree-out" -type f | wc -l)
    ((written == total)) || { echo "tree at -j $jobs: $written of $total written" >&2; exit 1; }
  done
  "$python" - "$total" "$folders" "$processors" "${runs[@]}" <<'PY'
import sys
total, folders, n = int(sys.argv[1]), sys.argv[2], sys.argv[3]
runs = [tuple(map(float, x.split(":"))) for x in sys.argv[4:6]]
print(f"{total} sprites in {folders} folders (-r), one run each")
for jobs, (wall, cpu, rss) in zip((n, "1"), runs):
    print(f"  -j {jobs}: wall {wall:.2f} s, CPU {cpu:.2f} s, {total / wall:.0f} files/s, "
          f"peak RSS {rss / 1024:.1f} MiB" + (" (goal <= 64 MiB)" if jobs == n else ""))
print(f"  -j {n} speed-up over -j 1: wall {runs[1][0] / runs[0][0]:.2f}x")
PY
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
