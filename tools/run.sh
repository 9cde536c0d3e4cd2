#!/usr/bin/env bash
# Sets up, builds and runs the suite: the tray monitor and the configuration program, with
# the virtual mouse standing in when no real mouse is present.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh build
BIN=build/bin
if [ -x "$BIN/virtual-mouse" ] && [ -z "${QUORV_NO_VIRTUAL_MOUSE:-}" ]; then
  "$BIN/virtual-mouse" serve &
  VMOUSE=$!
  trap 'kill $VMOUSE 2>/dev/null || true' EXIT
fi
"$BIN/QUORVMON" &
MONITOR=$!
trap 'kill $MONITOR ${VMOUSE:-} 2>/dev/null || true' EXIT
"$BIN/QUORV"
