#!/usr/bin/env bash
# Builds the demo and setuppi for a web page, offline (Debian 12; installs what it needs, as
# root or with sudo): the demo's data natively with mkassets (build/), the page with Debian's
# emscripten (build-web/), all of it in one folder any static file server can serve:
# build-web/site/, and the same page as one file that plays when opened from disk:
# build-web/tav.html. With --url the page names its preview picture by the address it will be
# served at, as link previews need. With --serve it then serves the folder on 127.0.0.1.
set -euo pipefail
cd "$(dirname "$0")"

serve=false
port=8000
url=
while [ $# -gt 0 ]; do
  case $1 in
    --serve) serve=true ;;
    --port) port=${2:?--port needs a number}; shift ;;
    --url)
      url=${2:?--url needs an address}
      case $url in
        http://?*|https://?*) ;;
        *) echo "web.sh: --url $url: not an http:// or https:// address" >&2; exit 2 ;;
      esac
      shift ;;
    -h|--help)
      echo "Usage: ./web.sh [--url ADDRESS] [--serve [--port N]]"
      echo "Builds the web page into build-web/site/ and as one file, build-web/tav.html;"
      echo "--url names the address the site will be served at (https://.../), so that a"
      echo "link's preview finds its picture; --serve then serves the folder on"
      echo "http://127.0.0.1:N/ (default 8000) until Ctrl+C."
      exit 0 ;;
    *) echo "web.sh: unknown option '$1' (see --help)" >&2; exit 2 ;;
  esac
  shift
done

./scripts/install-deps.sh
./scripts/install-web-deps.sh

echo "== the demo's data and the poster (native mkassets and demo)"
# A build folder already configured (by ./run.sh or the tests) is used as it is.
[ -e build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target assets demo mkicon

echo "== the page (emscripten)"
# Debian's emscripten finds its JavaScript modules (acorn and others) only here.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web -j"$(nproc)"

site=build-web/site
# The page's address in its link preview tags: the preview picture's, by the address given;
# without one, beside the page (which not every preview follows).
node -e '
const fs = require("fs");
const [source, out, given] = process.argv.slice(1);
let html = fs.readFileSync(source, "utf8");
if (given) {
  let base;
  try {
    base = new URL(given.endsWith("/") ? given : given + "/");
  } catch {}
  if (!base || !/^https?:$/.test(base.protocol)) {
    console.error(`web.sh: --url ${given}: not an address`);
    process.exit(2);
  }
  const attribute = (text) => text.replace(/&/g, "&amp;").replace(/"/g, "&quot;");
  html = html.replace(/content="preview.png"/g, () => `content="${attribute(new URL("preview.png", base).href)}"`)
    .replace(/(<meta property="og:type"[^>]*>\n)/, (tag) => tag + `<meta property="og:url" content="${attribute(base.href)}">\n`);
}
fs.writeFileSync(out, html);
' host/web/index.html "$site/index.html" "$url"
rm -rf "$site/data"
mkdir -p "$site/data"
cp build/data/*.tav "$site/data/"
# The poster is the title picture as the demo shows it, with the setup program's defaults.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp build/data/*.tav "$work/"
printf '\001\000\040\002\007\001\200\076' > "$work/SOUND.CFG"
(cd "$work" && "$OLDPWD/build/bin/demo" --headless --seconds 6 --screenshot 5:poster.png >/dev/null)
cp "$work/poster.png" "$site/poster.png"
# What a link to the page shows in a preview, and the icons: the tab's, and the installed app's.
node host/web/make_preview.js "$site/poster.png" "$site/preview.png"
build/bin/mkicon build/data/leka.tav "$site" 32 192 512
# Where the scenes start and the song ends, for the page's seek bar before a run shows its own.
(cd "$work" && "$OLDPWD/build/bin/demo" --headless --trace 2> "$OLDPWD/$site/data/scenes.txt" >/dev/null)
node host/web/pack_page.js "$site" build-web/tav.html
echo "== $site: $(find "$site" -type f | wc -l) files, $(du -cb "$site"/index.html "$site"/tav.js "$site"/tav.wasm "$site"/poster.png "$site"/data/* | tail -1 | cut -f1) bytes"

if $serve; then
  echo "Serving $site; open the address below (Ctrl+C stops)."
  exec node scripts/serve-web.js "$site" "$port"
fi
