#!/usr/bin/env bash
# The browser test under CTest: runs when the web build (make web), Chromium and the test's
# npm packages are there, and skips with the reason otherwise (exit 77).
# run.sh SERVICES SOURCE_DIR OUT_DIR [SCRIPT] (SCRIPT: the test in tests/web, browser_test.mjs
# unless named)
set -euo pipefail
services=$1 source=$2 out=$3 test=${4:-browser_test.mjs}
# TENFOLD_WEB_PAGE: another build of the page (make web-debug's build-web-debug/play).
page=${TENFOLD_WEB_PAGE:-$source/build-web/play}
case $page in /*) ;; *) page=$source/$page ;; esac
chromium=${TENFOLD_CHROMIUM:-/usr/bin/chromium}
skip() { echo "SKIPPED: $1"; exit 77; }
[ -f "$page/tenfold.wasm" ] || skip "no web build ($page); make web builds it"
[ -x "$chromium" ] || skip "no Chromium at $chromium; make web installs it"
[ -d "$source/tests/web/node_modules/puppeteer-core" ] || skip "no puppeteer-core in tests/web; make web installs it"
command -v node >/dev/null || skip "no node"
exec node "$source/tests/web/$test" "$services" "$page" "$out"
