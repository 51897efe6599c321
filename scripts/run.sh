#!/usr/bin/env bash
# Installs dependencies, makes a Release build and runs the client on the bundled demo data.
# Unless a gate is given (--gate HOST:PORT), the loopback test gate and battle servers start first
# and the demo scripts log in through them; both programs stop at the end.
# Extra arguments go to game-client (see game-client --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
BUILD_TYPE=Release scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
work=$(mktemp -d)
servers_pid=
cleanup() {
  if [ -n "$servers_pid" ]; then kill "$servers_pid" 2>/dev/null || true; wait "$servers_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
args=("$@")
has_gate=0
for a in "$@"; do [ "$a" = "--gate" ] && has_gate=1; done
if [ "$has_gate" = 0 ]; then
  "$BUILD_DIR/bin/test-servers" --battle --port-file "$work/ports" > "$work/servers.log" 2>&1 &
  servers_pid=$!
  for _ in $(seq 1 100); do [ -s "$work/ports" ] && break; sleep 0.05; done
  if [ ! -s "$work/ports" ]; then echo "run.sh: test-servers did not start" >&2; cat "$work/servers.log" >&2; exit 1; fi
  read -r gate_port _ < "$work/ports"
  args=(--gate "127.0.0.1:$gate_port" "${args[@]}")
fi
status=0
"$BUILD_DIR/bin/game-client" --persistent "$work/persistent" --frames 150 "${args[@]}" || status=$?
if [ -n "$servers_pid" ]; then
  # Stopped first: on exit they report what they sent and received.
  kill "$servers_pid" 2>/dev/null || true; wait "$servers_pid" 2>/dev/null || true; servers_pid=
  echo "test-servers said:"
  sed 's/^/  /' "$work/servers.log"
fi
exit "$status"
