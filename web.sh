#!/usr/bin/env bash
# Builds the demo and setuppi for a web page, offline (Debian 12; installs what it needs, as
# root or with sudo): the demo's data natively with mkassets (build/), the page with Debian's
# emscripten (build-web/), all of it in one folder any static file server can serve:
# build-web/site/. With --serve it then serves that folder on 127.0.0.1.
set -euo pipefail
cd "$(dirname "$0")"

serve=false
port=8000
while [ $# -gt 0 ]; do
  case $1 in
    --serve) serve=true ;;
    --port) port=${2:?--port needs a number}; shift ;;
    -h|--help)
      echo "Usage: ./web.sh [--serve [--port N]]"
      echo "Builds the web page into build-web/site/; --serve then serves it on"
      echo "http://127.0.0.1:N/ (default 8000) until Ctrl+C."
      exit 0 ;;
    *) echo "web.sh: unknown option '$1' (see --help)" >&2; exit 2 ;;
  esac
  shift
done

./scripts/install-deps.sh
./scripts/install-web-deps.sh

echo "== the demo's data (native mkassets)"
# A build folder already configured (by ./run.sh or the tests) is used as it is.
[ -e build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target assets

echo "== the page (emscripten)"
# Debian's emscripten finds its JavaScript modules (acorn and others) only here.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web -j"$(nproc)"

site=build-web/site
rm -rf "$site/data"
mkdir -p "$site/data"
cp build/data/*.tav "$site/data/"
echo "== $site: $(find "$site" -type f | wc -l) files, $(du -cb "$site"/index.html "$site"/tav.* "$site"/data/* | tail -1 | cut -f1) bytes"

if $serve; then
  echo "Serving $site; open the address below (Ctrl+C stops)."
  exec node scripts/serve-web.js "$site" "$port"
fi
