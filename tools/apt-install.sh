# shellcheck shell=bash
# Installing Debian packages, for the scripts that need some (sourced, not run):
#   source tools/apt-install.sh
#   apt_install cmake wine64 ...      installs those not yet installed
#   apt_add_architecture i386         before installing packages of that architecture
# Another install running at the same time (a second script, unattended
# upgrades) holds the package manager's lock: we wait for it, up to ten minutes,
# and say so in one line. apt's own output is kept unless it fails, and then its
# last lines are shown.

apt_lock_wait=600
apt_updated=""
export DEBIAN_FRONTEND=noninteractive

apt_sudo() { if [[ $(id -u) -ne 0 ]]; then sudo "$@"; else "$@"; fi; }

apt_is_installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

# apt_lock_holder: the process holding one of the package manager's locks, if
# any (apt and dpkg take POSIX locks, which /proc/locks lists by inode).
apt_lock_holder() {
  local file inode
  for file in /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock; do
    inode=$(stat -c %i "$file" 2>/dev/null) || continue
    awk -v inode="$inode" '{ for (i = 2; i <= NF; i++) if ($i ~ ":" inode "$") { print $(i - 1); exit } }' /proc/locks
  done | head -n 1
}

# apt_wait_for_lock <deadline in $SECONDS>: returns once no lock is held, saying
# once that it waits; fails at the deadline.
apt_wait_for_lock() {
  local deadline=$1 holder said=""
  while holder=$(apt_lock_holder 2>/dev/null) && [[ -n $holder ]]; do
    if [[ -z $said ]]; then
      echo "waiting for another install to finish (process $holder, $(ps -o comm= -p "$holder" 2>/dev/null || echo gone)), up to $((apt_lock_wait / 60)) minutes"
      said=1
    fi
    if ((SECONDS >= deadline)); then
      echo "the package manager is still busy after $((apt_lock_wait / 60)) minutes; try again when it is done" >&2
      return 1
    fi
    sleep 2
  done
}

# apt_get <arguments>: apt-get, quiet, waiting for the lock. A lock taken
# between our look and apt's (which apt-get update does not wait for) is waited
# for again, within the same bound.
apt_get() {
  local deadline=$((SECONDS + apt_lock_wait)) log status
  log=$(mktemp)
  while :; do
    apt_wait_for_lock "$deadline" || { rm -f "$log"; return 1; }
    status=0
    apt_sudo apt-get -o DPkg::Lock::Timeout="$apt_lock_wait" -y -q "$@" >"$log" 2>&1 || status=$?
    [[ $status -ne 0 ]] && grep -q "Could not get lock" "$log" && ((SECONDS < deadline)) && continue
    break
  done
  if [[ $status -ne 0 ]]; then
    echo "apt-get $* failed; its last lines:" >&2
    tail -n 20 "$log" >&2
  fi
  rm -f "$log"
  return "$status"
}

apt_add_architecture() {
  dpkg --print-foreign-architectures | grep -qx "$1" && return 0
  apt_sudo dpkg --add-architecture "$1"
  apt_updated=""
}

apt_install() {
  local missing=() package
  for package in "$@"; do apt_is_installed "$package" || missing+=("$package"); done
  [[ ${#missing[@]} -eq 0 ]] && return 0
  echo "installing ${missing[*]}"
  if [[ -z $apt_updated ]]; then
    apt_get update || return 1
    apt_updated=1
  fi
  apt_get install --no-install-recommends "${missing[@]}"
}
