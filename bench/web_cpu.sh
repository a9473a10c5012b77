#!/usr/bin/env bash
# bench/web_cpu.sh [SECONDS [still|sprite|floor]]: CPU of the page in headless chromium
# against the native window, on the still title picture and while the sprite scene plays
# (target: within 3x), each over SECONDS (default 20), then the floor under the page in the
# same browser; or only the part named. Needs ./web.sh and the browser test's node_modules
# (tests/web/run.sh installs them). Takes about four minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -d tests/web/node_modules/puppeteer-core ] || (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
exec node bench/web_cpu.js build-web/site build/bin build/data "${1:-20}" "${2:-both}"
