#!/usr/bin/env bash
# Builds the web application and serves it on this machine, where it runs in
# local mode with the built-in administrator. `--desktop` builds and opens the
# desktop program instead.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -d node_modules ] || npm ci --no-audit --no-fund

if [ "${1:-}" = "--desktop" ]; then
  scripts/install.sh
  npm run build:desktop
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j"$(nproc)"
  exec build/tarvo
fi

npm run build
port="${PORT:-4173}"
echo "Abra no navegador: http://localhost:${port}/"
exec npx vite preview --config web/vite.config.ts --host localhost --port "$port" --strictPort
