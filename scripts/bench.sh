#!/usr/bin/env bash
# Runs every benchmark and prints medians and ratios. Not part of the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -d node_modules ] || npm ci --no-audit --no-fund
npm run build >/dev/null
echo "== web: initial script and time to the module picker"
node bench/web/run.mjs
for b in bench/transit/run.sh scripts/bench-host.sh; do
  if [ -x "$b" ]; then echo "== $b"; "$b"; fi
done
