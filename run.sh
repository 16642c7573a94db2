#!/usr/bin/env bash
# Installs what is missing, builds the Release program it starts into build/ and starts it: the
# window, or tinct-cli where the tree is configured without the window (-DTINCT_BUILD_APP=OFF).
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
if grep -q '^TINCT_BUILD_APP:BOOL=ON$' build/CMakeCache.txt; then
  cmake --build build --target tinct
  exec build/tinct "$@"
fi
cmake --build build --target tinct-cli
exec build/tinct-cli --help
