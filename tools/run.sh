#!/usr/bin/env bash
# Runs the suite: the tray monitor and the configuration program, with the virtual mouse
# standing in when no real mouse is present.
#
# The first run on a machine sets up and builds (tools/setup.sh: packages, CMake, build).
# Later runs start the programs at once: they build only what changed since the last run,
# quietly, and never configure again (a changed CMakeLists.txt is picked up by the build).
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=build
BIN=$BUILD/bin
STAMP=$BUILD/.run-built

built() {
  [ -f "$BUILD/build.ninja" ] && [ -x "$BIN/QUORV" ] && [ -x "$BIN/QUORVMON" ] && [ -x "$BIN/virtual-mouse" ]
}

# Whether a file the programs are built from changed since they were last built here.
changed_since_built() {
  local since="$BIN/QUORV"
  [ -f "$STAMP" ] && since=$STAMP
  [ -n "$(find CMakeLists.txt config core ui platform monitor hooklib tools resources -newer "$since" -print -quit 2>/dev/null)" ]
}

if ! built; then
  bash tools/setup.sh "$BUILD"
  touch "$STAMP"
elif changed_since_built; then
  echo "Building what changed since the last run..."
  log=$BUILD/run-build.log
  if ! cmake --build "$BUILD" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "The build failed; the whole output is in $log." >&2
    exit 1
  fi
  touch "$STAMP"
fi

# A real mouse shows up as a hidraw node whose HID_ID names its vendor and product.
real_mouse_present() {
  grep -qis 'HID_ID=.*:000004D9:0000FA50' /sys/class/hidraw/*/device/uevent 2>/dev/null
}

PIDS=()
MOUSE_OUTPUT=""
cleanup() {
  [ ${#PIDS[@]} -eq 0 ] || kill "${PIDS[@]}" 2>/dev/null || true
  [ -z "$MOUSE_OUTPUT" ] || rm -f "$MOUSE_OUTPUT"
}
trap cleanup EXIT

if [ -z "${QUORV_NO_VIRTUAL_MOUSE:-}" ] && ! real_mouse_present; then
  echo "No mouse found: the virtual mouse ($BIN/virtual-mouse) stands in for it."
  MOUSE_OUTPUT=$(mktemp)
  "$BIN/virtual-mouse" serve >"$MOUSE_OUTPUT" &
  PIDS+=($!)
  # The programs look for the mouse as they start: wait until it is there (it says so).
  for _ in $(seq 100); do
    grep -qx ready "$MOUSE_OUTPUT" && break
    if ! kill -0 "${PIDS[0]}" 2>/dev/null; then
      echo "The virtual mouse did not start." >&2
      exit 1
    fi
    sleep 0.05
  done
fi
"$BIN/QUORVMON" &
PIDS+=($!)
"$BIN/QUORV"
