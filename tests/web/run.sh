#!/usr/bin/env bash
# The join of the page's modules (tests/web/join_page_test.js), the page's server against
# hostile requests (tests/web/server_test.js), then the page tried in headless chromium
# (tests/web/page_test.js). Needs the native build in
# build/ (demo, dsmplay, the data) and the page in build-web/site/ (./web.sh); installs
# puppeteer-core from npm into tests/web/node_modules (it drives the installed chromium and
# downloads no browser), lighthouse and axe-core. Screenshots and figures go to build-web/browser-test/.
set -euo pipefail
cd "$(dirname "$0")"
top=$(cd ../.. && pwd)
node join_page_test.js
node server_test.js
if [ ! -d node_modules/puppeteer-core ] || [ ! -d node_modules/lighthouse ] || [ ! -d node_modules/axe-core ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
exec node page_test.js "$top/build-web/site" "$top/build/bin" "$top/build/data" "$top/build-web/browser-test"
