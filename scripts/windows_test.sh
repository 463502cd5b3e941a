#!/usr/bin/env bash
# Cross-builds the core library, uchiko-tool (without "play") and the plain unit tests for
# 64-bit Windows with MinGW-w64, then runs every test executable under Wine and prints one
# summary line: "windows: N passed, N failed, N skipped". Qt and SDL2 have no Windows build in
# Debian, so the practice flow, the window and the sound output are not part of it.
# Usage: scripts/windows_test.sh [gtest options, e.g. --gtest_filter=FileSystem.*]
# Environment: UCHIKO_WINDOWS_BUILD (default build-win), UCHIKO_JOBS (default 1).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=$(realpath -m "${UCHIKO_WINDOWS_BUILD:-build-win}")
PREFIX=$BUILD/deps/prefix
scripts/windows_deps.sh "$BUILD/deps"

WINE=/usr/lib/wine/wine64
# A scratch prefix of our own: the first run creates it (some seconds), later runs reuse it.
WINE_PREFIX=$BUILD/wineprefix
EMULATOR="env;WINEPREFIX=$WINE_PREFIX;WINEDEBUG=-all;$WINE"

# Only the libraries built for Windows may be found.
export PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig
export PKG_CONFIG_PATH=
if [[ ! -f $BUILD/build.ninja ]]; then
  cmake -S . -B "$BUILD" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
    -DUCHIKO_WINDOWS_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$EMULATOR" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DUCHIKO_QT=OFF -DUCHIKO_SOUND=OFF -DUCHIKO_BENCH=OFF -DUCHIKO_WERROR=ON
fi
cmake --build "$BUILD" -j "${UCHIKO_JOBS:-1}"

# Each executable runs whole (one Wine start each), in the build folder as CTest would, and
# reports through GoogleTest's XML file (named relative to it: GoogleTest on Windows takes a
# path without a drive letter as relative).
results=$BUILD/test-results
rm -rf "$results"
mkdir -p "$results"
status=0
cd "$BUILD"
for exe in *_tests.exe; do
  name=${exe%.exe}
  echo "== $name"
  if ! env WINEPREFIX="$WINE_PREFIX" WINEDEBUG=-all "$WINE" "./$exe" --gtest_brief=1 \
      "--gtest_output=xml:test-results/$name.xml" "$@"; then
    status=1
  fi
  if [[ ! -s $results/$name.xml ]]; then
    echo "$name: ended without a result file" >&2
    status=1
  fi
done

python3 - "$results" <<'PY' || status=1
import glob, sys, xml.etree.ElementTree as ET
passed = failed = skipped = 0
skips, failures = [], []
for path in sorted(glob.glob(sys.argv[1] + "/*.xml")):
    for case in ET.parse(path).getroot().iter("testcase"):
        if case.get("status") == "notrun":
            continue
        name = case.get("classname") + "." + case.get("name")
        if case.find("failure") is not None:
            failed += 1
            failures.append(name)
        elif case.get("result") == "skipped" or case.find("skipped") is not None:
            skipped += 1
            node = case.find("skipped")
            reason = node.get("message", "") if node is not None else ""
            skips.append(name + ": " + reason.strip().splitlines()[-1] if reason.strip() else name)
        else:
            passed += 1
for s in skips:
    print("skipped " + s)
for f in failures:
    print("FAILED " + f)
print("windows: %d passed, %d failed, %d skipped" % (passed, failed, skipped))
sys.exit(1 if failed else 0)
PY
exit $status
