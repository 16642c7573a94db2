#!/usr/bin/env bash
# Runs a command of this clone the way a new user would: as root in a fresh, minimal Debian 12
# (debootstrap's minbase variant plus git), on a copy of the clone with ../shared beside it. A
# package that scripts/install-deps.sh forgets fails here instead of on the user's machine.
#
#   scripts/in-fresh-root.sh COMMAND [ARGS...]      e.g. scripts/in-fresh-root.sh ./test.sh
#
# The pristine root is made once and kept as a tarball in the cache folder (TINCT_ROOT_CACHE,
# /var/cache/tinct-ci by default); every run unpacks a new copy of it and removes it afterwards,
# so nothing that one run installs is there for the next. Only the downloaded .deb files are
# shared between runs. Needs root (debootstrap, mount, chroot) and reaches nothing but Debian's
# archive.
set -euo pipefail
cd "$(dirname "$0")/.."

if (($# == 0)); then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi
if ((EUID != 0)); then
  echo "$0: needs root (debootstrap, mount, chroot)" >&2
  exit 1
fi

clone=$PWD
suite=bookworm
mirror=http://deb.debian.org/debian
cache=${TINCT_ROOT_CACHE:-/var/cache/tinct-ci}
# The tarball's name says what is in it, so that changing either makes a new one.
extra=git
pristine=$cache/$suite-minbase-$extra.tar
started=$SECONDS

say() { echo "== fresh root: $* ($((SECONDS - started)) s)"; }

# Unmounts whatever is mounted at or below the folder, deepest first, then removes the folder.
# It is never removed while something is still mounted there: a bound /dev would be emptied.
remove_tree() {
  local dir=$1 m
  [[ -n $dir && -d $dir ]] || return 0
  mounted_below() { awk -v d="$dir" '$2 == d || index($2, d "/") == 1 { print $2 }' /proc/self/mounts; }
  while read -r m; do
    umount "$m" 2>/dev/null || umount -l "$m" || true
  done < <(mounted_below | sort -r)
  if [[ -n $(mounted_below) ]]; then
    echo "fresh root: still mounted below $dir, left in place:" $(mounted_below) >&2
    return 1
  fi
  rm -rf --one-file-system "$dir"
}

stage='' root=''
cleanup() {
  local status=$?
  remove_tree "$root" || status=1
  remove_tree "$stage" || status=1
  exit "$status"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

if ! command -v debootstrap > /dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
fi

mkdir -p "$cache/archives/partial"
# One run at a time makes or reads the pristine root.
exec 9> "$cache/lock"
flock 9

if [[ ! -s $pristine ]]; then
  say "making the pristine $suite root with debootstrap"
  stage=$(mktemp -d "$cache/stage.XXXXXX")
  debootstrap --variant=minbase --include="$extra" "$suite" "$stage" "$mirror"
  # What a Debian 12 installation reads its packages from.
  cat > "$stage/etc/apt/sources.list" << EOF
deb $mirror $suite main
deb $mirror $suite-updates main
deb http://deb.debian.org/debian-security $suite-security main
EOF
  rm -f "$stage"/var/cache/apt/archives/*.deb
  tar -C "$stage" --numeric-owner -cf "$pristine.part" .
  mv "$pristine.part" "$pristine"
  remove_tree "$stage"
  stage=''
  say "pristine root kept in $pristine"
fi

root=$(mktemp -d /var/tmp/tinct-root.XXXXXX)
tar -C "$root" --numeric-owner -xf "$pristine"
# A system's / is open to every user; the archive's own / is the mode mktemp gave its stage,
# the owner's only. Tests that run a program as another user reach it as on a real machine.
chmod 755 "$root"
flock -u 9
say "unpacked a new copy in $root"

# The clone as checked out (tracked files and new ones, not build trees), and shared/ beside it.
mkdir -p "$root/src/tinct"
git -C "$clone" ls-files -z --cached --others --exclude-standard |
  (cd "$clone" && tar --null --ignore-failed-read -T - -cf -) | tar -C "$root/src/tinct" -xf -
if [[ -d ../shared ]]; then
  cp -a ../shared "$root/src/shared"
fi

# Names resolve for apt as on this machine; no service starts inside the root.
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
printf '#!/bin/sh\nexit 101\n' > "$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"

mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
mount --bind "$cache/archives" "$root/var/cache/apt/archives"

say "running $* in /src/tinct"
status=0
env -i HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" CI="${CI:-}" \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  chroot "$root" /bin/bash -c 'cd /src/tinct && exec "$@"' bash "$@" < /dev/null || status=$?
say "$* exited with $status"
exit "$status"
