#!/usr/bin/env bash
# `bash scripts/run.sh --server` on a fresh data folder, without a terminal,
# the answers in the environment: it ends with an administrator who signs in
# with the README's curl command form.  Usage: first_run.sh TARVO-SERVER
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
server_pid=""
cleanup() {
    if [[ -n "$server_pid" ]]; then
        kill -9 "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/site"
echo '<div id=root></div>' >"$work/site/index.html"

TARVO_SERVER_BIN="$1" TARVO_ADMIN_USERNAME=admin TARVO_ADMIN_PASSWORD='uma senha longa' TARVO_ADMIN_FULL_NAME='Ana Lima' \
    bash "$repo/scripts/run.sh" --server --data "$work/data" --port 0 --static "$work/site" \
    </dev/null >"$work/out" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
    grep -q '^LISTENING ' "$work/out" && break
    sleep 0.1
done
address="$(sed -n 's/^LISTENING //p' "$work/out")"
[[ -n "$address" ]] || { cat "$work/out" >&2; echo "first_run: the server did not start" >&2; exit 1; }
grep -q "Administrador admin criado." "$work/out" || { cat "$work/out" >&2; exit 1; }
if grep -q "Ainda não há administrador" "$work/out"; then cat "$work/out" >&2; exit 1; fi

# curl resolves tarvo.localhost to this machine by itself.
status="$(curl -s -o "$work/answer" -w '%{http_code}' --cacert "$work/data/tls/server.crt" \
    -H 'Content-Type: application/json' -H "Origin: ${address%/}" \
    -d '{"username":"admin","password":"uma senha longa"}' "${address}api/auth/login")"
[[ "$status" == 200 ]] || { cat "$work/answer" "$work/out" >&2; echo "first_run: sign-in answered $status" >&2; exit 1; }
grep -q '"role":"admin"' "$work/answer"
echo "first_run: the administrator signs in at $address"
