#!/usr/bin/env bash
# Builds the API server alone (no GTK or WebKit) and runs its tests: unit,
# the contract table and the fault tests on SQLite and on a PostgreSQL
# started here from Debian's packages (a throw-away cluster in a temporary
# folder, run as an unprivileged user, reached over a Unix socket only), the
# browser end-to-end test against the real server, and a short fuzz pass of
# the request-body readers.
#   TARVO_FUZZ_SECONDS (default 20; 0 skips), TARVO_FUZZ_RUNS (150000), TARVO_FUZZ_SEED (1)
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARVO_SERVER_BUILD_DIR:-$repo/build-server}"
fuzz_seconds="${TARVO_FUZZ_SECONDS:-20}"
fuzz_runs="${TARVO_FUZZ_RUNS:-150000}"
fuzz_seed="${TARVO_FUZZ_SEED:-1}"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

echo "== configure and build the server alone ($build)"
cmake -S "$repo" -B "$build" "${generator[@]}" -DTARVO_SERVER_ONLY=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"

work="$(mktemp -d)"
pg_ctl=""
cleanup() {
    if [[ -n "$pg_ctl" ]]; then as_pg "$pg_ctl" -D "$work/pg" -m immediate stop >/dev/null 2>&1 || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# PostgreSQL refuses to run as root: the cluster belongs to "nobody" then.
as_pg() {
    if [[ "$(id -u)" == 0 ]]; then runuser -u nobody -- "$@"; else "$@"; fi
}
bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
if [[ -z "$bin" || ! -x "$bin/initdb" ]]; then
    echo "test-server: PostgreSQL server not installed (scripts/install.sh installs it)" >&2
    exit 1
fi
echo "== PostgreSQL ($bin) in $work/pg"
mkdir -p "$work/pg" "$work/socket"
[[ "$(id -u)" == 0 ]] && chown nobody "$work" "$work/pg" "$work/socket"
as_pg "$bin/initdb" -D "$work/pg" -A trust -U tarvo -E UTF8 --locale=C --no-sync >"$work/initdb.log" 2>&1 ||
    { cat "$work/initdb.log" >&2; exit 1; }
pg_ctl="$bin/pg_ctl"
as_pg "$pg_ctl" -D "$work/pg" -l "$work/socket/pg.log" -w \
    -o "-k $work/socket -c listen_addresses='' -c fsync=off -c max_connections=200" start >/dev/null
export TARVO_TEST_POSTGRES="host=$work/socket user=tarvo"

echo "== ctest"
(cd "$build" && ctest --output-on-failure -j2)

echo "== browser against the real server"
[[ -f "$repo/dist/index.html" ]] || (cd "$repo" && npm run build)
(cd "$repo" && TARVO_SERVER_BIN="$build/src/server/tarvo-server" npx vitest run --config tests/server/e2e/vitest.config.ts)

if [[ "$fuzz_seconds" != "0" ]] && command -v clang++ >/dev/null; then
    echo "== fuzz the request-body readers (${fuzz_seconds}s)"
    CC=clang CXX=clang++ cmake -S "$repo" -B "$build-fuzz" "${generator[@]}" -DTARVO_FUZZ=ON -DTARVO_SERVER_ONLY=ON \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build-fuzz" -j"$(nproc)" --target fuzz_server_bodies
    mkdir -p "$work/fuzz"
    (cd "$work" && "$build-fuzz/tests/server/fuzz_server_bodies" -max_total_time="$fuzz_seconds" -runs="$fuzz_runs" \
        -seed="$fuzz_seed" -max_len=4096 -print_final_stats=1 "$work/fuzz" "$repo/tests/server/fuzz/corpus/bodies" \
        2>"$work/fuzz.log") || { tail -40 "$work/fuzz.log" >&2; echo "test-server: fuzz found a failure" >&2; exit 1; }
    grep -E "stat::number_of_executed_units" "$work/fuzz.log" | sed "s/^/fuzz_server_bodies: /"
fi
echo "== server tests passed"
