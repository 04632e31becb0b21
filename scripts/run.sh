#!/usr/bin/env bash
# Builds the web application and serves it on this machine, where it runs in
# local mode with the built-in administrator; prints the address (port: PORT,
# default 4173); Ctrl+C stops it. `--desktop [ADDRESS [CERTIFICATE]]` builds
# and opens the desktop program instead, pointed at that server,
# installing only what is missing and building only the program; `--server`
# builds and starts the API server.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--desktop" ]; then
  # `--desktop [ADDRESS [CERTIFICATE]]`: the server to sign in to (default:
  # the one of `--server` on this machine, https://tarvo.localhost:8443) and
  # a PEM certificate file the program trusts for it without touching the
  # system's store (default for the local server: the one it created). Both
  # are compiled in; the certificate file is read at each start.
  address="${2:-https://tarvo.localhost:8443}"
  certificate="${3:-}"
  if [ -z "$certificate" ] && [ "$address" = "https://tarvo.localhost:8443" ]; then
    data="${TARVO_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/tarvo-server}"
    certificate="$data/tls/server.crt"
    if [ ! -f "$certificate" ]; then
      echo "O servidor local ainda não criou seu certificado ($certificate):" >&2
      echo "inicie-o uma vez com: bash scripts/run.sh --server" >&2
    fi
  fi
  if [ -n "$certificate" ]; then certificate="$(realpath -m "$certificate")"; fi
  scripts/install.sh --if-missing
  npm run build:desktop
  cmake --preset desktop-release -DTARVO_API_BASE_URL="$address" -DTARVO_API_CA_FILE="$certificate" >/dev/null
  cmake --build build --target tarvo -j"$(nproc)"
  echo "Servidor: $address${certificate:+ (certificado confiável: $certificate)}"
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
