#!/usr/bin/env bash
# Installs dependencies, builds, and runs every test. Extra arguments go to ctest
# (for example: scripts/test.sh -L net).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
ctest --test-dir "$BUILD_DIR" -j"${JOBS:-$(nproc)}" --output-on-failure --timeout 600 "$@"
