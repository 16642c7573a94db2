#!/usr/bin/env bash
# Installs the Debian packages that building, testing, fuzzing and benchmarking need.
# Only missing packages are installed; nothing is fetched from anywhere but Debian.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  fonts-ipafont-gothic fonts-ipafont-mincho
  zlib1g-dev libjpeg62-turbo-dev
  libgtest-dev libgmock-dev libcli11-dev
  libbenchmark-dev libpng-dev libspng-dev libstb-dev optipng
  clang libclang-rt-14-dev
  # The programs the tests and scripts run, which a minimal Debian lacks: dpkg-shlibdeps (with
  # file) for the package's Depends, appstreamcli and desktop-file-validate for its desktop
  # files, the system Python with Pillow for the sprite benchmark, clang-format and clang-tidy
  # for the code's form, glslangValidator for the shaders and headless Chromium for the page
  # that runs them; ImageMagick, the peer of the RGBA swap's whole-process benchmark; Xvfb and
  # openbox, the X server and window manager the real-window test starts.
  dpkg-dev file appstream desktop-file-utils python3 python3-pil
  clang-format clang-tidy glslang-tools chromium imagemagick xvfb openbox
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo=()
if ((EUID != 0)); then
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
