#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) in build-fuzz/ and runs one.
# Usage: ./fuzz.sh                 list the targets
#        ./fuzz.sh NAME [SECONDS]  fuzz NAME (default 300 s), corpus in build-fuzz/corpus/NAME
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh fuzz
if [[ ! -f build-fuzz/build.ninja ]]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUCHIKO_FUZZ=ON
fi
if [[ $# -eq 0 ]]; then
  echo "Fuzz targets:"; ls fuzz/*_fuzz.cpp | sed 's|fuzz/\(.*\)_fuzz.cpp|  \1|'; exit 0
fi
name=$1; seconds=${2:-300}
cmake --build build-fuzz --target "${name}_fuzz" -j "$(nproc)"
mkdir -p "build-fuzz/corpus/$name"
seeds=()
[[ -d "fuzz/corpus/$name" ]] && seeds=("fuzz/corpus/$name")
exec "build-fuzz/${name}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
  "build-fuzz/corpus/$name" "${seeds[@]}"
