#!/usr/bin/env bash
# Tries the README's commands as a new user would on a fresh Debian release:
#   scripts/try-debian.sh RELEASE [FOLDER]
# makes a minimal system of RELEASE (bookworm, trixie...) with debootstrap from Debian's own
# mirror in FOLDER (default /var/tmp/tav-try/RELEASE, outside the repository; kept and reused
# by later runs), copies a clean clone of this repository's committed state into it, and
# there, as root in a chroot, runs `./run.sh --headless --seconds 5` and then the first stage
# of ./test.sh. Needs root (or sudo) and the network; it downloads a whole system, so it is no
# stage of ./test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ] || [ "$1" = --help ] || [ "$1" = -h ]; then
  echo "usage: scripts/try-debian.sh RELEASE [FOLDER]"
  echo "Builds and runs the demo, then the first test stage, in a fresh Debian RELEASE chroot."
  [ $# -ge 1 ] && exit 0 || exit 2
fi
release=$1
root=$(realpath -m "${2:-/var/tmp/tav-try/$release}")
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

if ! command -v debootstrap >/dev/null; then
  $sudo apt-get install -y -qq debootstrap >/dev/null
fi
if [ ! -e "$root/etc/debian_version" ]; then
  echo "== a minimal $release in $root (debootstrap)"
  $sudo mkdir -p "$root"
  $sudo debootstrap --variant=minbase "$release" "$root" "$mirror" >"$root.debootstrap.log" ||
    { echo "debootstrap failed; see $root.debootstrap.log" >&2; exit 1; }
fi

mounts=()
unmount_all() {
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    $sudo umount "${mounts[$i]}" || $sudo umount -l "${mounts[$i]}" || true
  done
}
trap unmount_all EXIT
mount_in() { # TYPE SOURCE TARGET
  $sudo mkdir -p "$root$3"
  $sudo mount -t "$1" "$2" "$root$3"
  mounts+=("$root$3")
}
mount_in proc proc /proc
mount_in devpts devpts /dev/pts
mount_in tmpfs tmpfs /dev/shm
$sudo cp /etc/resolv.conf "$root/etc/resolv.conf"

echo "== a clean clone of $(git rev-parse --short HEAD) in $root/root/tav"
$sudo rm -rf "$root/root/tav"
$sudo git clone --quiet --no-hardlinks "$PWD" "$root/root/tav"
$sudo git -C "$root/root/tav" checkout --quiet --detach "$(git rev-parse HEAD)"

echo "== ./run.sh --headless --seconds 5, then ./test.sh normal, in $release"
$sudo chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-xterm}" LANG=C.UTF-8 \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  bash -c 'cd /root/tav && ./run.sh --headless --seconds 5 && ./test.sh normal'
echo "== $release: passed"
