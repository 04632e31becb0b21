#!/usr/bin/env bash
# Builds the web application and serves it on this machine, where it runs in
# local mode with the built-in administrator; prints the address (port: PORT,
# default 4173); Ctrl+C stops it. `--desktop` builds and opens the desktop
# program instead, installing only what is missing and building only the program;
# `--server` builds and starts the API server.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--desktop" ]; then
  scripts/install.sh --if-missing
  npm run build:desktop
  cmake --preset desktop-release >/dev/null
  cmake --build build --target tarvo -j"$(nproc)"
  exec build/tarvo
fi

if [ "${1:-}" = "--server" ]; then
  # The API server with the browser build on the same origin; first start
  # creates the data folder and a self-signed certificate, and prints the
  # address (https://tarvo.localhost:8443/ by default). Extra flags pass on
  # (build-server-release/src/server/tarvo-server --help lists them).
  scripts/install.sh --if-missing
  npm run build
  cmake --preset server-release >/dev/null
  cmake --build build-server-release -j"$(nproc)" --target tarvo-server
  exec build-server-release/src/server/tarvo-server --static dist "${@:2}"
fi
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  scripts/install.sh --if-missing
fi
npm run build
port="${PORT:-4173}"
echo "Abra no navegador: http://localhost:${port}/  (Ctrl+C encerra)"
exec npx vite preview --config web/vite.config.ts --host localhost --port "$port" --strictPort
