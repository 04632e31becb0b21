#!/usr/bin/env bash
# Installs what building and testing need: Debian packages (only those
# missing) and the npm packages of the lock file.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  nodejs npm
  build-essential cmake pkg-config ninja-build clang libclang-rt-14-dev libgtest-dev
  libwebkit2gtk-4.1-dev libgtk-3-dev libcurl4-openssl-dev nlohmann-json3-dev libbrotli-dev libsodium-dev libsecret-1-dev
  chromium xvfb xauth openssl poppler-utils fonts-dejavu-core minisign
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# node and npm may come from outside Debian's packages on some images.
if command -v node >/dev/null && command -v npm >/dev/null; then
  missing=("${missing[@]/nodejs}"); missing=("${missing[@]/npm}")
fi
missing=($(printf '%s\n' "${missing[@]}" | grep -v '^$' || true))
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Instalando pacotes: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi

if [ "${1:-}" != "--system-only" ]; then
  npm ci --no-audit --no-fund
fi
