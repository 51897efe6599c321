#!/usr/bin/env bash
# Builds in Release and runs every benchmark (or those named: scripts/bench.sh engine lua).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
BUILD_TYPE=Release scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
status=0
for b in "$BUILD_DIR"/bin/bench_*; do
  name=${b##*/bench_}
  if [[ $# -gt 0 ]] && [[ ! " $* " =~ " $name " ]]; then continue; fi
  echo "== $name"
  "$b" --benchmark_counters_tabular=true || status=1
done
exit $status
