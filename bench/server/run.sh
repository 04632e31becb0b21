#!/usr/bin/env bash
# One command: builds the server alone (Release), starts a throw-away
# PostgreSQL, and runs bench_server and http_load on both backends; prints medians, 99th
# percentiles, ratios and memory. Not part of the tests.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$repo/build-server-bench"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$repo" -B "$build" "${generator[@]}" -DTARVO_SERVER_ONLY=ON -DTARVO_BUILD_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target bench_server http_load >/dev/null
work="$(mktemp -d)"
source "$repo/scripts/lib-postgres.sh"
trap 'stop_temp_postgres "$work"; rm -rf "$work"' EXIT
start_temp_postgres "$work"
"$build/bench/server/bench_server"
# The HTTPS layer under load against nginx serving a small file (when installed).
"$build/bench/server/http_load"
