#!/usr/bin/env bash
# Installs dependencies, makes a Release build and runs the client on the bundled demo data.
# Unless a gate is given (--gate HOST:PORT), the loopback test gate, battle and resource servers
# start first: the demo scripts download what the device lacks from the resource server into the
# cache, then log in through the gate and play the scripted battle, which is recorded; the servers
# stop at the end and a second run plays the recording back without them. The live run's input
# (demo/input/battle.txt, unless --input is given) pushes the move joystick.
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
own_record=0
own_input=0
for a in "$@"; do
  [ "$a" = "--gate" ] && has_gate=1
  [ "$a" = "--input" ] && own_input=1
  { [ "$a" = "--record" ] || [ "$a" = "--replay" ]; } && own_record=1
done
replay=
if [ "$has_gate" = 0 ]; then
  "$BUILD_DIR/bin/test-servers" --battle --game-over --port-file "$work/ports" --resources "$BUILD_DIR/demo-pack/android" \
    > "$work/servers.log" 2>&1 &
  servers_pid=$!
  for _ in $(seq 1 100); do [ -s "$work/ports" ] && break; sleep 0.05; done
  if [ ! -s "$work/ports" ]; then echo "run.sh: test-servers did not start" >&2; cat "$work/servers.log" >&2; exit 1; fi
  read -r gate_port _ resource_port < "$work/ports"
  args=(--gate "127.0.0.1:$gate_port" --resources "http://127.0.0.1:$resource_port/" "${args[@]}")
  if [ "$own_record" = 0 ]; then replay=demo-battle; args=(--record "$replay" "${args[@]}"); fi
  if [ "$own_input" = 0 ]; then args=(--input demo/input/battle.txt "${args[@]}"); fi
fi
status=0
"$BUILD_DIR/bin/game-client" --persistent "$work/persistent" --frames 150 "${args[@]}" || status=$?
if [ -n "$servers_pid" ]; then
  # Stopped first: on exit they report what they sent and received.
  kill "$servers_pid" 2>/dev/null || true; wait "$servers_pid" 2>/dev/null || true; servers_pid=
  echo "test-servers said:"
  sed 's/^/  /' "$work/servers.log"
fi
if [ -n "$replay" ] && [ "$status" = 0 ]; then
  echo "the recorded battle played back without servers (game-client --replay $replay):"
  "$BUILD_DIR/bin/game-client" --persistent "$work/persistent" --frames 150 --replay "$replay" || status=$?
fi
exit "$status"
