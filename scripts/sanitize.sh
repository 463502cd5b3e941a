#!/usr/bin/env bash
# Builds the whole tree with AddressSanitizer and UndefinedBehaviorSanitizer, warnings as
# errors, in build-asan/ (the normal build/ stays as it is), and runs every test there.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
if [[ ! -f build-asan/build.ninja ]]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DUCHIKO_SANITIZE=ON -DUCHIKO_WERROR=ON -DUCHIKO_BENCH=OFF
fi
cmake --build build-asan -j "$(nproc)"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir build-asan --output-on-failure -j "$(nproc)" "$@"
