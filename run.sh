#!/usr/bin/env bash
# Installs what is missing, builds the Release programs into build/ and starts the window.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build

if [[ -x build/tinct ]]; then
  exec build/tinct "$@"
fi
exec build/tinct-cli --help
