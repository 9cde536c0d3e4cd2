# Sourced by setup.sh: apt_get runs apt-get, and while another package manager holds one of
# its locks (a fresh Debian machine runs its automatic upgrades at first boot) it waits and
# says for what, instead of failing at once. The waits of one run share one bound:
# QUORV_APT_WAIT seconds (600 by default); past it apt-get's own failure stands.
#
# apt-get waits for the dpkg lock itself when given a timeout (DPkg::Lock::Timeout), but not
# for the package lists' lock (apt-get update) nor the downloads' one: for those it says
# "Could not get lock" and is run again a little later.

APT_WAIT_UNTIL=$((SECONDS + ${QUORV_APT_WAIT:-600}))
# How apt-get says that another process holds one of its locks.
APT_LOCK_HELD='Could not get lock\|Unable to lock\|Unable to acquire the dpkg frontend lock'

apt_get() {
  local log status left
  log=$(mktemp)
  while :; do
    left=$((APT_WAIT_UNTIL - SECONDS))
    [ "$left" -gt 0 ] || left=0
    # apt-get's errors are shown as they come and kept to tell a held lock from a real fault.
    status=0
    { ${SUDO:-} env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$left" "$@" 2>&1 1>&3 3>&- |
        tee "$log" >&2 || status=${PIPESTATUS[0]}; } 3>&1
    if [ "$status" -eq 0 ] || ! grep -q "$APT_LOCK_HELD" "$log"; then
      break
    fi
    if [ "$SECONDS" -ge "$APT_WAIT_UNTIL" ]; then
      echo "Gave up waiting for the package manager's lock after ${QUORV_APT_WAIT:-600} s." >&2
      break
    fi
    echo "Waiting for another package manager to finish ($(grep -m1 -o "\\($APT_LOCK_HELD\\).*" "$log"))..." >&2
    sleep 2
  done
  rm -f "$log"
  return "$status"
}
