#!/usr/bin/env bash
# Installs dependencies, makes a Release build and runs the client on the bundled demo data.
# Extra arguments go to game-client (see game-client --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
BUILD_TYPE=Release scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$BUILD_DIR/bin/game-client" --persistent "$work/persistent" --frames 150 "$@"
