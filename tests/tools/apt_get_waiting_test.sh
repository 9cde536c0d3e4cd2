#!/usr/bin/env bash
# tools/apt-get-waiting.sh against a stand-in apt-get that reports a held lock a given number
# of times: it waits while the lock is held and goes on once it is free, gives up past its
# bound with apt-get's own failure, and never waits on a failure that is not a lock.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/apt-get" <<'FAKE'
#!/bin/sh
# Reports what it was given; fails as $FAKE_FAILURE says while fewer than $FAKE_HELD calls came.
echo "$*" >>"$FAKE_CALLS"
calls=$(wc -l <"$FAKE_CALLS")
if [ "$calls" -le "$FAKE_HELD" ]; then
  echo "$FAKE_FAILURE" >&2
  exit 100
fi
echo "done"
FAKE
chmod +x "$work/bin/apt-get"

passed=0
failed=0
# case NAME HELD FAILURE WAIT EXPECTED_STATUS CALLS(MIN-MAX) PATTERN_IN_OUTPUT [PATTERN_NOT_IN_OUTPUT]
case_() {
  local name=$1 held=$2 failure=$3 wait=$4 want_status=$5 want_calls=$6 want=$7 unwanted=${8:-}
  : >"$work/calls"
  local status=0
  (
    export PATH="$work/bin:$PATH" FAKE_CALLS="$work/calls" FAKE_HELD="$held" FAKE_FAILURE="$failure"
    export QUORV_APT_WAIT="$wait" SUDO=""
    set -e
    . "$here/tools/apt-get-waiting.sh"
    apt_get update -q
  ) >"$work/out" 2>&1 || status=$?
  local calls problems=""
  calls=$(wc -l <"$work/calls")
  [ "$status" -eq "$want_status" ] || problems+=" status $status, not $want_status;"
  [ "$calls" -ge "${want_calls%-*}" ] && [ "$calls" -le "${want_calls#*-}" ] ||
    problems+=" apt-get run $calls times, not $want_calls;"
  grep -q -- "$want" "$work/out" || problems+=" no \"$want\" in the output;"
  [ -z "$unwanted" ] || ! grep -q -- "$unwanted" "$work/out" || problems+=" \"$unwanted\" in the output;"
  grep -q -- '-o DPkg::Lock::Timeout=[0-9]' "$work/calls" || problems+=" apt-get got no lock timeout;"
  if [ -z "$problems" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL $name:$problems"
    sed 's/^/  | /' "$work/out"
  fi
}

lists_held='E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)'
case_ "a held lock is waited for, then apt-get goes on" 2 "$lists_held" 60 0 3-3 \
  "Waiting for another package manager to finish (Could not get lock /var/lib/apt/lists/lock"
case_ "a lock held past the bound gives apt-get's failure" 1000 "$lists_held" 3 100 2-3 "Gave up waiting"
case_ "a failure that is not a lock is not waited on" 1000 "E: Unable to locate package nothing-such" 60 100 1-1 \
  "Unable to locate package" "Waiting"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
