#!/usr/bin/env bash
# Builds the Debian package in a Release tree of its own (a package of a sanitizer build would
# need the sanitizer runtimes on every machine it lands on) and checks what a user's machine
# gets from it: the files, the Depends, the AppStream data, the manual pages, what lintian says
# of it, and programs that run and know their version.
#
# check_package.sh SOURCE_DIR TREE VERSION GENERATOR [CMAKE_ARGS...]
set -euo pipefail
source_dir=$1 tree=$2 version=$3 generator=$4
shift 4

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake -S "$source_dir" -B "$tree" -G "$generator" -DCMAKE_BUILD_TYPE=Release \
  -DTINCT_SANITIZE=OFF -DTINCT_BUILD_APP=ON -DTINCT_BUILD_TESTS=OFF -DTINCT_BUILD_BENCH=OFF \
  -DTINCT_BUILD_FUZZ=OFF "$@" > /dev/null
cmake --build "$tree"
rm -f "$tree"/*.deb
(cd "$tree" && cpack -G DEB > /dev/null)

debs=("$tree"/*.deb)
deb=$tree/tinct_${version}_$(dpkg --print-architecture).deb
[[ ${#debs[@]} == 1 && ${debs[0]} == "$deb" ]] || fail "expected only $deb, got: ${debs[*]}"

expected_files="./usr/bin/tinct
./usr/bin/tinct-cli
./usr/share/applications/tinct.desktop
./usr/share/doc/tinct/changelog.gz
./usr/share/doc/tinct/copyright
./usr/share/icons/hicolor/128x128/apps/tinct.png
./usr/share/icons/hicolor/16x16/apps/tinct.png
./usr/share/icons/hicolor/256x256/apps/tinct.png
./usr/share/icons/hicolor/32x32/apps/tinct.png
./usr/share/icons/hicolor/48x48/apps/tinct.png
./usr/share/lintian/overrides/tinct
./usr/share/man/man1/tinct-cli.1.gz
./usr/share/man/man1/tinct.1.gz
./usr/share/metainfo/org.tinct.tinct.metainfo.xml
./usr/share/tinct/ramps.txt"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | LC_ALL=C sort)
[[ "$files" == "$expected_files" ]] ||
  fail "file list differs:"$'\n'"$(diff <(echo "$expected_files") <(echo "$files"))"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == tinct && $(field Version) == "$version" ]] || fail "name or version"
[[ $(field Section) == graphics ]] || fail "section: $(field Section)"
[[ -n $(field Maintainer) && -n $(field Description) ]] || fail "maintainer or description"
# The window saves PNG too; the lines of the Description are joined before looking.
[[ $(field Description | tr -s '\n ' '  ') == *"saves it as BMP or PNG"* ]] ||
  fail "Description: $(field Description)"
# The libraries come from dpkg-shlibdeps, with the lowest versions the programs need.
depends=$(field Depends)
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libjpeg62-turbo zlib1g libdeflate0; do
  [[ ", $depends," =~ ", $lib (>= "[^\)]+")," ]] || fail "Depends lacks a versioned $lib: $depends"
done
[[ ", $depends," == *", qt6-qpa-plugins,"* ]] || fail "Depends lacks qt6-qpa-plugins: $depends"
[[ $(field Recommends) == *qt6-translations-l10n* ]] || fail "Recommends: $(field Recommends)"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

metainfo=$root/usr/share/metainfo/org.tinct.tinct.metainfo.xml
# Even the pedantic hints are mended: nothing but the verdict may be said.
said=$(appstreamcli validate --pedantic --no-net "$metainfo") || fail "metainfo: $said"
if grep -qE '^[EWIP]: ' <<< "$said"; then fail "metainfo: $said"; fi
grep -q "<release version=\"$version\" date=\"[0-9-]*\">" "$metainfo" ||
  fail "the metainfo has no release entry for $version"
# The tree as installed: the metainfo's desktop entry and icon are found beside it.
appstreamcli validate-tree --no-net "$root"

# "Open with" in a file manager: the entry takes the file and names the types the window opens,
# and the metainfo says the same.
desktop=$root/usr/share/applications/tinct.desktop
desktop-file-validate "$desktop"
grep -qx 'Exec=tinct %f' "$desktop" || fail "the desktop entry does not pass a file: $(grep ^Exec= "$desktop")"
mimetypes=$(sed -n 's/^MimeType=//p' "$desktop")
[[ $mimetypes == "image/png;image/bmp;image/x-bmp;" ]] || fail "MimeType: $mimetypes"
provided=$(sed -n 's|.*<mediatype>\(.*\)</mediatype>.*|\1;|p' \
  "$root"/usr/share/metainfo/org.tinct.tinct.metainfo.xml | tr -d '\n')
[[ $provided == "$mimetypes" ]] || fail "the metainfo provides $provided, the entry opens $mimetypes"

for page in tinct tinct-cli; do
  man=$root/usr/share/man/man1/$page.1.gz
  gzip -t "$man" || fail "$page.1.gz is not gzip"
  zcat "$man" | grep -q "^\.TH ${page^^} 1 .*tinct $version" || fail "$page.1 heading"
done

for size in 16 32 48 128 256; do
  # The width and height of a PNG are the big-endian words after its header chunk's name.
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/tinct.png
  dims=$(od -An -tu4 --endian=big -j16 -N8 "$icon" | xargs)
  [[ $dims == "$size $size" ]] || fail "icon ${size}x${size} is $dims"
done

# Installed beside the system's libraries, the programs carry no library search path of their own.
for program in tinct tinct-cli; do
  if readelf -d "$root/usr/bin/$program" | grep -qE '\((RPATH|RUNPATH)\)'; then
    fail "$program carries a library search path: $(readelf -d "$root/usr/bin/$program" | grep PATH)"
  fi
done

[[ $("$root"/usr/bin/tinct-cli --version) == "tinct-cli $version" ]] || fail "tinct-cli --version"
# The window's program answers --version and --help where no display can be reached.
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb)
[[ $("${no_display[@]}" "$root"/usr/bin/tinct --version) == "Tinct $version" ]] ||
  fail "tinct --version"
help=$("${no_display[@]}" "$root"/usr/bin/tinct --help) || fail "tinct --help"
[[ $help == "Usage: tinct "* ]] || fail "tinct --help: $help"

# What lintian finds that a packager would mend; a tag left for a reason would be allowed here,
# with the reason.
allowed=(
  # /usr/share/tinct/ramps.txt is the built-in ramp layout, a file to copy and edit that the
  # README and the manual page name by that path; lintian takes any .txt for documentation.
  package-contains-documentation-outside-usr-share-doc
)
command -v lintian > /dev/null || fail "lintian is not installed (scripts/install-deps.sh)"
said=$(lintian --display-info --pedantic --tag-display-limit 0 "$deb" 2>&1) || true
for tag in $(awk '/^[EWIPX]: / { print $3 }' <<< "$said" | sort -u); do
  [[ " ${allowed[*]} " == *" $tag "* ]] || fail "lintian:"$'\n'"$said"
done
echo "$deb: checked"
