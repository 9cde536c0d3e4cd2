#!/bin/sh
# Runs the screen-reader scenarios inside a private D-Bus session. The Python script then
# starts its own X display, accessibility bus and programs, and ends them all.
# Exit 77 (the test's SKIP_RETURN_CODE) only when that desktop cannot be had here.
skip() {
  echo "SKIP: $*"
  exit 77
}
here=${0%/*}
python=/usr/bin/python3  # Debian's python, where python3-pyatspi is installed

command -v Xvfb >/dev/null 2>&1 || skip "Xvfb is not installed (package xvfb)"
command -v dbus-run-session >/dev/null 2>&1 || skip "dbus-run-session is not installed (package dbus-bin)"
[ -x "$python" ] || skip "no $python"
"$python" -c "import pyatspi" >/dev/null 2>&1 || skip "pyatspi is not importable (package python3-pyatspi)"
dbus-run-session -- true >/dev/null 2>&1 || skip "dbus-run-session cannot start a session bus"

# The script bounds every wait; this bounds the whole run should the session itself hang.
exec timeout -k 5 105 dbus-run-session -- "$python" "$here/run_scenarios.py"
