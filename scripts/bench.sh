#!/usr/bin/env bash
# Runs every benchmark and prints medians and ratios. Not part of the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -d node_modules ] || npm ci --no-audit --no-fund
npm run build >/dev/null
echo "== web: initial script and time to the module picker"
node bench/web/run.mjs
echo "== web: people pages with 40 and 1,000 employees (keystroke, change, write-through, overview)"
node bench/web/interaction.mjs
echo "== transit: month plan for 1,000 and 5,000 employees"
node bench/transit/run.mjs
echo "== reports: 2,000 rows as PDF and XLSX"
node bench/reports/run.mjs
echo "== finance: the pages' figures for 5,000 employees × 36 months, one keystroke on Cadastros"
node bench/finance/run.mjs
echo "== host: argument reader, start-up, memory, api_request round trip"
bash scripts/bench-host.sh
echo "== server: state latencies on SQLite and PostgreSQL, static ratio, sign-in cost, memory"
bash bench/server/run.sh
echo "== server: attacks without an account at full size beside a signed-in client"
bash bench/server/attack.sh
