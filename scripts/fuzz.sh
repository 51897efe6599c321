#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build dir build-fuzz) and runs each for a bounded time.
#   scripts/fuzz.sh [NAME...]      FUZZ_SECONDS (default 60) per target
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
BUILD_DIR=${BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGC_FUZZ=ON -DGC_BUILD_TESTS=OFF -DGC_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" -j"${JOBS:-$(nproc)}"
status=0
for f in "$BUILD_DIR"/bin/fuzz_*; do
  name=${f##*/fuzz_}
  if [[ $# -gt 0 ]] && [[ ! " $* " =~ " $name " ]]; then continue; fi
  corpus="$BUILD_DIR/corpus/$name"
  mkdir -p "$corpus"
  # Seeds (valid inputs) start the fuzzer inside the format.
  if [[ -d "fuzz/seeds/$name" ]]; then cp -n "fuzz/seeds/$name"/* "$corpus"/ 2>/dev/null || true; fi
  echo "== $name"
  "$f" -max_total_time="${FUZZ_SECONDS:-60}" -rss_limit_mb=1024 "$corpus" || status=1
done
exit $status
