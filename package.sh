#!/usr/bin/env bash
# Builds the Debian package offline with the standard tools (debhelper, dpkg-buildpackage -b)
# into build-deb/, and checks it with lintian. The package holds the web page too when
# ./web.sh has built it (build-web/site/). Installs what it needs, as root or with sudo.
set -euo pipefail
cd "$(dirname "$0")"

if [ "${1:-}" = --help ] || [ "${1:-}" = -h ]; then
  echo "usage: ./package.sh"
  echo "Builds build-deb/tav_VERSION_ARCH.deb from the files git tracks, as they are now."
  exit 0
fi

./scripts/install-deps.sh --package

out=build-deb
rm -rf "$out"
mkdir -p "$out/src"
# The tracked files as they stand, without build folders or anything else lying around.
git ls-files -z | tar -c --null -T - | tar -x -C "$out/src"
if [ -e build-web/site/index.html ]; then
  mkdir -p "$out/src/build-web"
  cp -r build-web/site "$out/src/build-web/site"
  echo "== with the web page from build-web/site"
else
  echo "== without the web page (./web.sh builds it)"
fi

(cd "$out/src" && dpkg-buildpackage -b -us -uc -j"${JOBS:-$(nproc)}") >"$out/build.log" 2>&1 ||
  { tail -n 30 "$out/build.log"; echo "package.sh: the package build failed; see $out/build.log" >&2; exit 1; }
deb=$(ls "$out"/tav_*.deb)
echo "== lintian"
lintian --fail-on error --tag-display-limit 0 "$out"/tav_*.changes
echo "== $deb"
