#!/usr/bin/env bash
# bench/web_cpu.sh [SECONDS]: CPU of the page in headless chromium against the native window
# while the sprite scene plays (target: within 2x). Needs ./web.sh and the browser test's
# node_modules (tests/web/run.sh installs them). Takes about three minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -d tests/web/node_modules/puppeteer-core ] || (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
exec node bench/web_cpu.js build-web/site build/bin build/data "${1:-20}"
