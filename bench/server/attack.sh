#!/usr/bin/env bash
# One command: builds the server alone (Release), starts a throw-away
# PostgreSQL, and runs the attacks without an account at full size on SQLite
# and PostgreSQL, each beside a signed-in client; prints every run and the
# medians against the bounds. Not part of the tests.
#   bash bench/server/attack.sh [RUNS [ATTACK]]   (default 3 runs of all)
# The servers' own log lines are left out.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${TARVO_SERVER_BENCH_BUILD_DIR:-$repo/build-server-bench}"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$repo" --preset server-bench -B "$build" "${generator[@]}" >/dev/null
cmake --build "$build" -j3 --target bench_attack >/dev/null
# 1,010 held connections on each side, and a few hundred more while they
# are cut and opened again.
ulimit -n "$(( $(ulimit -Hn) < 8192 ? $(ulimit -Hn) : 8192 ))"
work="$(mktemp -d)"
source "$repo/scripts/lib-postgres.sh"
trap 'stop_temp_postgres "$work"; rm -rf "$work"' EXIT
start_temp_postgres "$work"
"$build/bench/server/bench_attack" "${1:-3}" ${2:+"$2"} 2> >(grep -v '^tarvo-server:' >&2)
