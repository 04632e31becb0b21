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
  # address (https://tarvo.localhost:8443/ by default). Extra flags pass on to
  # the server (build-server-release/src/server/tarvo-server --help lists
  # them). TARVO_SERVER_BIN names an already built server and skips the builds.
  server="${TARVO_SERVER_BIN:-}"
  if [ -z "$server" ]; then
    scripts/install.sh --if-missing
    npm run build
    cmake --preset server-release >/dev/null
    cmake --build build-server-release -j"$(nproc)" --target tarvo-server
    server=build-server-release/src/server/tarvo-server
  fi
  # First run: the first administrator, asked on this terminal or taken from
  # TARVO_ADMIN_USERNAME / TARVO_ADMIN_PASSWORD / TARVO_ADMIN_FULL_NAME. It
  # does nothing once the system has users (status 3).
  if [ -t 0 ] || [ -n "${TARVO_ADMIN_USERNAME:-}" ]; then
    status=0
    "$server" --create-admin "${@:2}" || status=$?
    if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then exit "$status"; fi
  fi
  exec "$server" --static dist "${@:2}"
fi
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  scripts/install.sh --if-missing
fi
npm run build
port="${PORT:-4173}"
echo "Abra no navegador: http://localhost:${port}/  (Ctrl+C encerra)"
exec npx vite preview --config web/vite.config.ts --host localhost --port "$port" --strictPort
