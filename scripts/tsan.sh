#!/usr/bin/env bash
# Builds the suites whose code runs threads with ThreadSanitizer (build dir build-tsan) and runs
# them: the connections (net), the vision worker and the fog of war (battle), the fog-of-war kit's
# worker (kits), the file writer and the downloads (resources) and the engine's web requests
# (engine).
#   scripts/tsan.sh [ctest args]     (default: -L 'net|battle|kits|resources|engine')
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
BUILD_DIR=${TSAN_BUILD_DIR:-build-tsan}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGC_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build "$BUILD_DIR" -j"${JOBS:-$(nproc)}" --target test_net --target test_battle --target test_kits \
  --target test_resources --target test_engine --target game-client
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp}
if [[ $# -eq 0 ]]; then set -- -L 'net|battle|kits|resources|engine'; fi
ctest --test-dir "$BUILD_DIR" -j"${JOBS:-$(nproc)}" --output-on-failure --timeout 600 "$@"
