#!/usr/bin/env bash
# Installs what is missing, builds every target with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-test/ (and the batch tests with ThreadSanitizer into
# build-tsan/), and runs every test with CTest.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTINCT_SANITIZE=ON \
  -DTINCT_BUILD_APP=ON -DTINCT_BUILD_TESTS=ON -DTINCT_WERROR=ON
cmake --build build-test

# Batches run several files at once: tinct-cli and its batch tests once more under
# ThreadSanitizer, in a small build of their own.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTINCT_SANITIZE_THREAD=ON \
  -DTINCT_BUILD_APP=OFF -DTINCT_BUILD_TESTS=ON
cmake --build build-tsan --target tinct-cli tinct_batch_tests

# Each test carries its sanitizer options and Qt platform (tests/CMakeLists.txt), so a plain
# ctest in build-test and build-tsan gives the same run.
ctest --test-dir build-test --output-on-failure -j "$(nproc)" "$@"
ctest --test-dir build-tsan --output-on-failure -j "$(nproc)" "$@"
