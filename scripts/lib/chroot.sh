# Sourced by the scripts that try the repository on a fresh Debian system (try-debian.sh,
# test-fresh.sh): a minimal system made once with debootstrap, the mounts a chroot needs,
# removed again on exit, and a clean clone of the committed state inside it. Needs root (or
# sudo) and the network for the first debootstrap.
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}

# A minimal RELEASE in ROOT with debootstrap, unless ROOT holds a complete one from before: it
# is made in ROOT.new and renamed when debootstrap succeeded, so a broken try is never kept.
chroot_make() { # release root
  [ ! -e "$2/etc/debian_version" ] || return 0
  if ! command -v debootstrap >/dev/null; then
    echo "== installing debootstrap"
    $sudo apt-get install -y -q debootstrap >/dev/null
  fi
  echo "== a minimal $1 in $2 (debootstrap --variant=minbase, once)"
  $sudo rm -rf "$2.new"
  $sudo mkdir -p "$2.new"
  $sudo debootstrap --variant=minbase "$1" "$2.new" "$mirror" >"$2.debootstrap.log" 2>&1 ||
    { echo "debootstrap failed; see $2.debootstrap.log" >&2; exit 1; }
  $sudo mv "$2.new" "$2"
}

chroot_mounts=()
chroot_unmount_all() {
  local i
  for ((i = ${#chroot_mounts[@]} - 1; i >= 0; i--)); do
    $sudo umount "${chroot_mounts[$i]}" 2>/dev/null || $sudo umount -l "${chroot_mounts[$i]}" || true
  done
  chroot_mounts=()
}
# Unmounts whatever is still mounted under ROOT (left by a run that was killed), deepest first,
# so that removing ROOT never reaches into a mounted folder.
chroot_unmount_under() { # root
  local target
  awk -v root="$1/" 'index($2, root) == 1 { print $2 }' /proc/mounts | sort -r |
    while read -r target; do $sudo umount -l "$target"; done
}
# Mounts SOURCE of TYPE (or a folder with --bind) on TARGET inside ROOT, to be unmounted by
# chroot_unmount_all.
chroot_mount() { # root type source target
  $sudo mkdir -p "$1$4"
  if [ "$2" = bind ]; then
    $sudo mount --bind "$3" "$1$4"
  else
    $sudo mount -t "$2" "$3" "$1$4"
  fi
  chroot_mounts+=("$1$4")
}
# What programs in the chroot need of /proc and /dev, and the host's name service.
chroot_mount_system() { # root
  chroot_mount "$1" proc proc /proc
  chroot_mount "$1" devpts devpts /dev/pts
  chroot_mount "$1" tmpfs tmpfs /dev/shm
  $sudo cp /etc/resolv.conf "$1/etc/resolv.conf"
}

# A clean clone of the repository's committed HEAD in ROOT/root/tav.
chroot_clone() { # root
  echo "== a clean clone of $(git rev-parse --short HEAD) in $1/root/tav"
  $sudo rm -rf "$1/root/tav"
  $sudo git clone --quiet --no-hardlinks "$PWD" "$1/root/tav"
  $sudo git -C "$1/root/tav" checkout --quiet --detach "$(git rev-parse HEAD)"
}

# Runs the shell command in ROOT/root/tav as root, with a clean environment.
chroot_run() { # root command
  $sudo chroot "$1" /usr/bin/env -i HOME=/root TERM="${TERM:-xterm}" LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin ${JOBS:+JOBS=$JOBS} \
    bash -c "cd /root/tav && $2"
}
