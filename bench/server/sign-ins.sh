#!/usr/bin/env bash
# 50 sign-ins at once (unknown names: each runs one Argon2id check of 64 MiB)
# against a fresh server on SQLite, five rounds: median peak memory (VmHWM)
# above rest and median wall time. Not part of the tests.
#   bench/server/sign-ins.sh [TARVO-SERVER]   (default: builds it, Release)
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
server="${1:-}"
if [[ -z "$server" ]]; then
    build="$repo/build-server-bench"
    cmake -S "$repo" -B "$build" -DTARVO_SERVER_ONLY=ON -DTARVO_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" -j4 --target tarvo-server >/dev/null
    server="$build/src/server/tarvo-server"
fi
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
round() {
    local work pid port base rest start
    work="$(mktemp -d)"
    : >"$work/out"
    "$server" --data "$work/data" --port 0 >"$work/out" 2>/dev/null &
    pid=$!
    for _ in $(seq 100); do grep -q '^LISTENING ' "$work/out" && break; sleep 0.1; done
    port="$(sed -n 's/^LISTENING https:\/\/[^:]*:\([0-9]*\)\//\1/p' "$work/out")"
    base="https://127.0.0.1:$port"
    rest="$(awk '/VmRSS/ { print $2 }' "/proc/$pid/status")"
    start="$(date +%s%N)"
    local clients=()
    for i in $(seq 50); do
        curl -sk -o /dev/null -H 'Content-Type: application/json' -H "Origin: $base" \
            -d "{\"username\":\"u$i\",\"password\":\"errada00\"}" "$base/api/auth/login" &
        clients+=($!)
    done
    wait "${clients[@]}"
    echo "$(( ($(awk '/VmHWM/ { print $2 }' "/proc/$pid/status") - rest) / 1024 )) $(( ($(date +%s%N) - start) / 1000000 ))"
    kill -9 "$pid"
    wait "$pid" 2>/dev/null || true
    rm -rf "$work"
}
results="$(for _ in 1 2 3 4 5; do round; done)"
echo "50 sign-ins at once, median of 5: peak above rest $(cut -d' ' -f1 <<<"$results" | median) MiB," \
    "wall $(cut -d' ' -f2 <<<"$results" | median) ms ($(nproc) cores)"
