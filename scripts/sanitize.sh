#!/usr/bin/env bash
# Builds the whole tree with AddressSanitizer and UndefinedBehaviorSanitizer, warnings as
# errors, in build-asan/ (the normal build/ stays as it is), and runs every test there but the
# end-to-end ones (label e2e): they drive the program on a virtual X server and ignore how it
# exits, so a sanitizer report at exit would pass unseen; ./test.sh runs them.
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
# Leaks stay fatal for our code; scripts/lsan.supp names what system libraries lose.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
ctest --test-dir build-asan --output-on-failure -j "$(nproc)" -LE e2e "$@"
