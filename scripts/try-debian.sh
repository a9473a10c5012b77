#!/usr/bin/env bash
# Tries the README's commands as a new user would on a fresh Debian release:
#   scripts/try-debian.sh RELEASE [FOLDER]
# makes a minimal system of RELEASE (bookworm, trixie...) with debootstrap from Debian's own
# mirror in FOLDER (default /var/tmp/tav-try/RELEASE, outside the repository; kept and reused
# by later runs), copies a clean clone of this repository's committed state into it, and
# there, as root in a chroot, runs `./run.sh --headless --seconds 5` and then the first stage
# of ./test.sh. Needs root (or sudo) and the network; it downloads a whole system, so it is no
# stage of ./test.sh (`./test.sh fresh` is the same check on Debian 13, from a new copy each time).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ] || [ "$1" = --help ] || [ "$1" = -h ]; then
  echo "usage: scripts/try-debian.sh RELEASE [FOLDER]"
  echo "Builds and runs the demo, then the first test stage, in a fresh Debian RELEASE chroot."
  [ $# -ge 1 ] && exit 0 || exit 2
fi
release=$1
root=$(realpath -m "${2:-/var/tmp/tav-try/$release}")
source scripts/lib/chroot.sh

chroot_make "$release" "$root"
trap chroot_unmount_all EXIT
chroot_mount_system "$root"
chroot_clone "$root"

echo "== ./run.sh --headless --seconds 5, then ./test.sh normal, in $release"
chroot_run "$root" './run.sh --headless --seconds 5 && ./test.sh normal'
echo "== $release: passed"
