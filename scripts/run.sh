#!/usr/bin/env bash
# Builds the web application and serves it on this machine, where it runs in
# local mode with the built-in administrator; prints the address (port: PORT,
# default 4173); Ctrl+C stops it. `--desktop` builds and opens the desktop
# program instead, installing only what is missing and building only the program.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--desktop" ]; then
  scripts/install.sh --if-missing
  npm run build:desktop
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTARVO_BUILD_TESTS=OFF -DTARVO_BUILD_BENCH=OFF >/dev/null
  cmake --build build --target tarvo -j"$(nproc)"
  exec build/tarvo
fi

if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  scripts/install.sh --if-missing
fi
npm run build
port="${PORT:-4173}"
echo "Abra no navegador: http://localhost:${port}/  (Ctrl+C encerra)"
exec npx vite preview --config web/vite.config.ts --host localhost --port "$port" --strictPort
