#!/usr/bin/env bash
# What CI holds the code to beyond the compiler's warnings.
#   scripts/check-style.sh format        clang-format over every C++ file, nothing to change
#   scripts/check-style.sh tidy [BUILD]  clang-tidy (.clang-tidy) over the product code, with the
#                                        compile commands of BUILD (default build-test)
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-format}" in
  format)
    git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
    echo "clang-format: nothing to change"
    ;;
  tidy)
    build=${2:-build-test}
    tidy=$(command -v run-clang-tidy || command -v run-clang-tidy-14)
    # The window's sources include the header uic makes of its layout: made here when missing.
    if grep -q '^TINCT_BUILD_APP:BOOL=ON$' "$build/CMakeCache.txt"; then
      cmake --build "$build" --target tinct_app_autogen >/dev/null
    fi
    # Product sources only: tests, benchmarks and fuzz targets are held to formatting alone.
    mapfile -t sources < <(git ls-files 'image/*.cpp' 'palette/*.cpp' 'png/*.cpp' \
      'recolour/*.cpp' 'app/*.cpp' 'cli/*.cpp')
    if ! "$tidy" -quiet -p "$build" -j 2 "${sources[@]/#/$PWD/}" >"$build/clang-tidy.log" 2>&1
    then
      grep -E 'warning:|error:' "$build/clang-tidy.log" | sort -u
      echo "clang-tidy: findings above (whole log in $build/clang-tidy.log)" >&2
      exit 1
    fi
    echo "clang-tidy: no finding"
    ;;
  *)
    echo "usage: $0 format | tidy [BUILD]" >&2
    exit 2
    ;;
esac
