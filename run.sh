#!/usr/bin/env bash
# Sets up what is missing, builds, and starts Uchiko from its program folder.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh build
scripts/build.sh
BUILD_DIR=${UCHIKO_BUILD_DIR:-build}
PROGRAM_DIR="$PWD/$BUILD_DIR/program"
if [[ -x "$PROGRAM_DIR/uchiko" ]]; then
  cd "$PROGRAM_DIR"
  exec ./uchiko "$@"
fi
echo "The window is not built yet. The program folder is $PROGRAM_DIR and holds:"
(cd "$PROGRAM_DIR" && find . -mindepth 1 | sort | sed 's|^\./|  |')
