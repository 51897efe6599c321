#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build dir build-fuzz) and runs each for a bounded time,
# from its seeds, all at once (one process each). Fails when any target finds a crash or
# undefined behaviour; the failing input is kept under build-fuzz/artifacts/NAME/.
#   scripts/fuzz.sh [NAME...]      FUZZ_SECONDS (default 60) per target
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
BUILD_DIR=${BUILD_DIR:-build-fuzz}
# Also for the tools the build runs (the demo pack is made with the instrumented code).
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}halt_on_error=1:print_stacktrace=1:suppressions=$PWD/scripts/ubsan-fuzz.supp"
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGC_FUZZ=ON -DGC_BUILD_TESTS=OFF -DGC_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" -j"${JOBS:-$(nproc)}"
pids=()
names=()
for f in "$BUILD_DIR"/bin/fuzz_*; do
  name=${f##*/fuzz_}
  if [[ $# -gt 0 ]] && [[ ! " $* " =~ " $name " ]]; then continue; fi
  corpus="$BUILD_DIR/corpus/$name"
  artifacts="$BUILD_DIR/artifacts/$name"
  mkdir -p "$corpus" "$artifacts"
  # Seeds (valid inputs) start the fuzzer inside the format.
  if [[ -d "fuzz/seeds/$name" ]]; then cp -n "fuzz/seeds/$name"/* "$corpus"/ 2>/dev/null || true; fi
  "$f" -max_total_time="${FUZZ_SECONDS:-60}" -rss_limit_mb=1024 -artifact_prefix="$artifacts/" \
    "$corpus" >"$BUILD_DIR/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done
status=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "== ${names[$i]}: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$BUILD_DIR/${names[$i]}.log" | tail -1)"
  else
    status=1
    echo "== ${names[$i]}: FAILED (log $BUILD_DIR/${names[$i]}.log)"
    grep -E 'runtime error|ERROR|SUMMARY|Test unit written' "$BUILD_DIR/${names[$i]}.log" | head -20
  fi
done
exit $status
