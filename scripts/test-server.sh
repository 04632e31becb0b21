#!/usr/bin/env bash
# Builds the API server alone (no GTK or WebKit) and runs its tests: unit,
# the contract table and the fault tests on SQLite and on a PostgreSQL
# started here from Debian's packages (a throw-away cluster in a temporary
# folder, run as an unprivileged user, reached over a Unix socket only), the
# browser end-to-end test against the real server, and a short fuzz pass of
# the request-body readers and of the text helpers.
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
# CI builds only what the tests need; bench/server/run.sh builds the benchmark.
benches=()
[[ "${CI:-}" == "true" ]] && benches=(-DTARVO_BUILD_BENCH=OFF)
cmake -S "$repo" --preset server -B "$build" "${generator[@]}" "${benches[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"

work="$(mktemp -d)"
source "$repo/scripts/lib-postgres.sh"
trap 'stop_temp_postgres "$work"; rm -rf "$work"' EXIT
echo "== PostgreSQL in $work/pg"
# Durability is the server's own test here, not the cluster's: no fsync.
TARVO_PG_OPTIONS="-c fsync=off" start_temp_postgres "$work"

echo "== ctest"
(cd "$build" && ctest --output-on-failure -j2)

echo "== browser against the real server"
[[ -f "$repo/dist/index.html" ]] || (cd "$repo" && npm run build)
(cd "$repo" && TARVO_SERVER_BIN="$build/src/server/tarvo-server" npx vitest run --config tests/server/e2e/vitest.config.ts)

if [[ "$fuzz_seconds" != "0" ]] && command -v clang++ >/dev/null; then
    CC=clang CXX=clang++ cmake -S "$repo" --preset server-fuzz -B "$build-fuzz" "${generator[@]}" >/dev/null
    cmake --build "$build-fuzz" -j"$(nproc)" --target fuzz_server_bodies fuzz_text_services
    # target, corpus folder, longest input (the text helpers take up to 5,000 characters)
    for entry in "fuzz_server_bodies bodies 4096" "fuzz_text_services text 20000"; do
        read -r target corpus max_len <<<"$entry"
        echo "== fuzz $target (${fuzz_seconds}s)"
        mkdir -p "$work/fuzz-$corpus"
        (cd "$work" && "$build-fuzz/tests/server/$target" -max_total_time="$fuzz_seconds" -runs="$fuzz_runs" \
            -seed="$fuzz_seed" -max_len="$max_len" -timeout=10 -print_final_stats=1 "$work/fuzz-$corpus" \
            "$repo/tests/server/fuzz/corpus/$corpus" 2>"$work/fuzz.log") ||
            { tail -40 "$work/fuzz.log" >&2; echo "test-server: fuzz found a failure in $target" >&2; exit 1; }
        grep -E "stat::number_of_executed_units" "$work/fuzz.log" | sed "s/^/$target: /"
    done
fi
echo "== server tests passed"
