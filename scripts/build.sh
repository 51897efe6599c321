#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR). Shared by test.sh, run.sh and bench.sh.
#   BUILD_TYPE  CMake build type (Release by default)
#   GC_SANITIZE ON builds with AddressSanitizer and UndefinedBehaviorSanitizer
#   JOBS        parallel build jobs (all cores by default)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja \
  -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" \
  -DGC_SANITIZE="${GC_SANITIZE:-OFF}" >/dev/null
cmake --build "$BUILD_DIR" -j"${JOBS:-$(nproc)}" "$@"
