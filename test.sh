#!/usr/bin/env bash
# Installs what is missing, builds every target with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-test/, and runs every test with CTest.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTINCT_SANITIZE=ON \
  -DTINCT_BUILD_APP=ON -DTINCT_BUILD_TESTS=ON -DTINCT_WERROR=ON
cmake --build build-test

# Each test carries its sanitizer options and Qt platform (tests/CMakeLists.txt), so a plain
# ctest in build-test gives the same run.
ctest --test-dir build-test --output-on-failure -j "$(nproc)" "$@"
