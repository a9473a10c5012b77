#!/usr/bin/env bash
# Installs the Debian or Ubuntu packages that are missing, as root or with sudo:
#   install-deps.sh           what building and running the programs need
#   install-deps.sh --record  the same, and ffmpeg, which the demo records through
#   install-deps.sh --package the same, and what building the Debian package needs
#   install-deps.sh --test    all of those, and what the tests need
set -euo pipefail
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

# Building and running the programs.
run_packages=(cmake g++ pkg-config ninja-build libsdl2-dev libx11-dev libncurses-dev zlib1g-dev
  libsndfile1-dev)
# Recording.
record_packages=(ffmpeg)
# Building and checking the Debian package.
package_packages=(debhelper dpkg-dev lintian appstream desktop-file-utils man-db git)
# The tests and the benchmarks; the clang runtime comes after them, named after the clang that
# the release installs.
test_packages=(clang libgtest-dev libbenchmark-dev libopenmpt-dev openmpt123 ffmpeg tmux xvfb
  xauth x11-utils libxdamage-dev xdotool openbox flac pulseaudio pulseaudio-utils
  libglib2.0-bin)

packages=("${run_packages[@]}")
case "${1:-}" in
  "") ;;
  --record) packages+=("${record_packages[@]}") ;;
  --package) packages+=("${package_packages[@]}") ;;
  --test) packages+=("${record_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: install-deps.sh [--record | --package | --test]" >&2; exit 2 ;;
esac

updated=""
# Installs those of the packages given that are not installed yet.
install_missing() {
  # One query for all of them: this runs before every ./run.sh.
  local installed missing=() p
  # Each package once, though two lists name it.
  set -- $(printf '%s\n' "$@" | awk '!seen[$0]++')
  installed=$(dpkg-query -W -f='${Package} ${Status}\n' "$@" 2>/dev/null |
    awk '$2 == "install" && $3 == "ok" && $4 == "installed" { print $1 }' || true)
  for p in "$@"; do
    grep -qx "$p" <<< "$installed" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  if [ -n "$sudo" ] && ! command -v sudo >/dev/null; then
    echo "install-deps.sh: ${missing[*]} missing, and no sudo to install them with; as root, run:" >&2
    echo "  apt-get install ${missing[*]}" >&2
    exit 1
  fi
  if [ -z "$updated" ]; then
    $sudo apt-get update -qq
    updated=1
  fi
  # How many packages go in with their dependencies, and how much is downloaded, from apt's own
  # plan of the install.
  local count bytes log
  count=$(apt-get install -s "${missing[@]}" | grep -c '^Inst ' || true)
  bytes=$(apt-get install -qq --print-uris "${missing[@]}" | awk '{ sum += $3 } END { print sum + 0 }')
  echo "installing ${missing[*]}: $count packages with what they need, $(((bytes + 500000) / 1000000)) MB to download"
  log=$(mktemp)
  if ! DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}" >"$log" 2>&1; then
    tail -n 20 "$log" >&2
    rm -f "$log"
    echo "install-deps.sh: apt-get install failed" >&2
    exit 1
  fi
  rm -f "$log"
}

install_missing "${packages[@]}"
if [ "${1:-}" = --test ]; then
  # The sanitizer and fuzzer runtime of the release's clang (libclang-rt-14-dev on Debian 12,
  # -19- on Debian 13, -18- on Ubuntu 24.04).
  install_missing "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
fi
