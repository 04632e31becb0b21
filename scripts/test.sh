#!/usr/bin/env bash
# Installs everything and runs every test: type check and lint, unit tests
# under two time zones, both web builds, the end-to-end tests and the
# 1024×768 layout check in Chromium, the API server's tests (both backends, a
# PostgreSQL started by the script) and the host's tests (unit, integration,
# window under Xvfb, a short fuzz pass).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install.sh

echo "== type check"
npm run typecheck

echo "== unit tests (America/Sao_Paulo)"
TZ=America/Sao_Paulo npx vitest run --config web/vitest.config.ts
echo "== unit tests (Europe/Berlin)"
TZ=Europe/Berlin npx vitest run --config web/vitest.config.ts

echo "== web builds"
npm run build
npm run build:desktop

echo "== end-to-end tests"
npm run test:e2e
echo "== layout at 1024×768 (fails on cut text)"
node bench/web/screenshots.mjs --check

echo "== API server tests"
scripts/test-server.sh

if [ -x scripts/test-host.sh ]; then
  echo "== host tests"
  # The window test against the real server uses the server just tested.
  TARVO_SERVER_BIN="${TARVO_SERVER_BUILD_DIR:-$PWD/build-server}/src/server/tarvo-server" scripts/test-host.sh
fi
echo "== all tests passed"
