#!/usr/bin/env bash
# One command: builds the server alone (Release), starts a throw-away
# PostgreSQL, and runs bench_server, bench_save and http_load on both backends;
# prints medians, 99th percentiles, ratios and memory. Not part of the tests.
# TARVO_BENCH_SERVER=path/to/tarvo-server measures the saves of another build.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$repo/build-server-bench"
# nginx (Debian's) is the reference server of the HTTPS load.
if ! command -v /usr/sbin/nginx >/dev/null; then
    if [[ "$(id -u)" -eq 0 ]]; then
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq nginx-light >/dev/null
    else
        echo "nginx is missing (apt-get install nginx-light as root); its reference figures are skipped" >&2
    fi
fi
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$repo" --preset server-bench -B "$build" "${generator[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target bench_server bench_save http_load >/dev/null
work="$(mktemp -d)"
source "$repo/scripts/lib-postgres.sh"
trap 'stop_temp_postgres "$work"; rm -rf "$work"' EXIT
start_temp_postgres "$work"
"$build/bench/server/bench_server"
"$build/bench/server/bench_save"
# The HTTPS layer under load against nginx serving a small file (when installed).
"$build/bench/server/http_load"
