#!/usr/bin/env bash
# The stage `./test.sh fresh`: the repository as a new user meets it on a fresh Debian 13.
#   scripts/test-fresh.sh [FOLDER]
# makes a minimal trixie with debootstrap once (FOLDER/trixie, default /var/tmp/tav-fresh),
# copies it anew for every run (FOLDER/run), puts a clean clone of the committed HEAD in the
# copy and runs `./test.sh normal package` there as root in a chroot: the install scripts must
# bring everything the build, the tests and the package need. The packages apt downloads are
# kept in FOLDER/apt-archives for the next run. The copy is removed after a run that passed
# and kept after one that failed. Needs root (or sudo) and the network.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = --help ] || [ "${1:-}" = -h ]; then
  echo "usage: scripts/test-fresh.sh [FOLDER]"
  echo "Runs ./test.sh normal package in a fresh minimal Debian 13 chroot (kept in FOLDER)."
  exit 0
fi
folder=$(realpath -m "${1:-/var/tmp/tav-fresh}")
source scripts/lib/chroot.sh

chroot_make trixie "$folder/trixie"
root=$folder/run
echo "== a new copy of it in $root"
chroot_unmount_under "$root"
$sudo rm -rf "$root"
$sudo cp -a "$folder/trixie" "$root"
$sudo mkdir -p "$folder/apt-archives/partial"

trap chroot_unmount_all EXIT
chroot_mount_system "$root"
chroot_mount "$root" bind "$folder/apt-archives" /var/cache/apt/archives
chroot_clone "$root"

echo "== ./test.sh normal package in the fresh trixie"
if ! chroot_run "$root" './test.sh normal package'; then
  echo "test-fresh.sh: ./test.sh normal package failed in the fresh system; it stays in $root" >&2
  exit 1
fi
chroot_unmount_all
$sudo rm -rf "$root"
echo "== fresh trixie: passed"
