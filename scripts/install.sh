#!/usr/bin/env bash
# Installs what building and testing need on Debian 12: the Debian packages
# that are missing (as root) and the npm packages of the lock file.
#   --system-only   Debian packages only
#   --if-missing    npm packages only when node_modules is absent or older than the lock file
set -euo pipefail
cd "$(dirname "$0")/.."

# Vite 8 needs Node.js 20.19 or newer; Debian 12's own nodejs is 18, so it is
# never installed from here.
min_node=20.19.0
node_ok() {
  command -v node >/dev/null && command -v npm >/dev/null || return 1
  node -e '
    const need = process.argv[1].split(".").map(Number);
    const have = process.versions.node.split(".").map(Number);
    for (let i = 0; i < 3; i++) if (have[i] !== need[i]) process.exit(have[i] > need[i] ? 0 : 1);
  ' "$min_node"
}
if ! node_ok; then
  found="$(command -v node >/dev/null && node --version || echo 'nenhum')"
  cat >&2 <<MSG
Este projeto precisa do Node.js $min_node ou mais novo, com npm (o Vite 8 exige);
encontrado: $found. O pacote nodejs do Debian 12 é a versão 18 e não serve.
Instale o Node.js 20 LTS ou 22 LTS (por exemplo pelos pacotes da NodeSource)
e rode este comando de novo.
MSG
  exit 1
fi

packages=(
  build-essential cmake pkg-config ninja-build clang libclang-rt-14-dev libgtest-dev
  libwebkit2gtk-4.1-dev libgtk-3-dev libcurl4-openssl-dev nlohmann-json3-dev libbrotli-dev libsodium-dev libsecret-1-dev
  chromium xvfb xauth xdotool openssl poppler-utils fonts-dejavu-core fonts-liberation minisign dbus-daemon gnome-keyring
  libboost-dev libboost-system-dev libsqlite3-dev libpq-dev libssl-dev postgresql libsimdjson-dev libre2-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Faltam pacotes do Debian: ${missing[*]}" >&2
    echo "A instalação precisa de root: rode como root (por exemplo: sudo bash $0)." >&2
    exit 1
  fi
  echo "Instalando pacotes: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi

case "${1:-}" in
  --system-only) ;;
  --if-missing)
    # npm records what it installed in node_modules/.package-lock.json.
    if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
      npm ci --no-audit --no-fund
    fi
    ;;
  *) npm ci --no-audit --no-fund ;;
esac
