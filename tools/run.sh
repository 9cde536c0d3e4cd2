#!/usr/bin/env bash
# Sets up, builds and runs the suite: the tray monitor and the configuration program, with
# the virtual mouse standing in when no real mouse is present.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh build
BIN=build/bin

# A real mouse shows up as a hidraw node whose HID_ID names its vendor and product.
real_mouse_present() {
  grep -qis 'HID_ID=.*:000004D9:0000FA50' /sys/class/hidraw/*/device/uevent 2>/dev/null
}

PIDS=()
cleanup() { [ ${#PIDS[@]} -eq 0 ] || kill "${PIDS[@]}" 2>/dev/null || true; }
trap cleanup EXIT

if [ -z "${QUORV_NO_VIRTUAL_MOUSE:-}" ] && ! real_mouse_present; then
  echo "No mouse found: starting the virtual mouse (build/bin/virtual-mouse)."
  "$BIN/virtual-mouse" serve &
  PIDS+=($!)
  sleep 0.5
fi
"$BIN/QUORVMON" &
PIDS+=($!)
"$BIN/QUORV"
