#!/usr/bin/env bash
# Builds the desktop host and runs its tests: unit, integration against the
# API test double, window tests under Xvfb (ctest starts xvfb-run itself) and
# a short, bounded libFuzzer pass.
#   TARVO_EMBED_DIR   web build to embed (default: dist-desktop, built if missing)
#   TARVO_SERVER_BIN  a tarvo-server already built (scripts/test-server.sh's) for the window
#                     test against the real server; unset, this tree builds its own
#   TARVO_FUZZ_SECONDS  at most this many seconds per fuzz target (default 20; 0 skips fuzzing)
#   TARVO_FUZZ_RUNS     inputs per target (default 150000) and TARVO_FUZZ_SEED (default 1): a fixed
#                       seed keeps the pass repeatable, so a failure it finds can be rerun as it was
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARVO_HOST_BUILD_DIR:-$repo/build-host}"
fuzz_build="$build-fuzz"
embed="${TARVO_EMBED_DIR:-$repo/dist-desktop}"
fuzz_seconds="${TARVO_FUZZ_SECONDS:-20}"
fuzz_runs="${TARVO_FUZZ_RUNS:-150000}"
fuzz_seed="${TARVO_FUZZ_SEED:-1}"
jobs="$(nproc)"

if [[ ! -f "$embed/index.html" && "$embed" == "$repo/dist-desktop" ]]; then
    echo "== dist-desktop missing: npm run build:desktop"
    (cd "$repo" && npm run build:desktop)
fi
if [[ ! -f "$embed/index.html" ]]; then
    echo "test-host: no web build at $embed (run npm run build:desktop or set TARVO_EMBED_DIR)" >&2
    exit 1
fi

echo "== configure and build ($build)"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
# CI builds only what the tests need; the benchmarks come with bench-host.sh.
benches=()
[[ "${CI:-}" == "true" ]] && benches=(-DTARVO_BUILD_BENCH=OFF)
cmake -S "$repo" --preset host -B "$build" "${generator[@]}" -DTARVO_EMBED_DIR="$embed" "${benches[@]}" \
    -DTARVO_SERVER_BINARY="${TARVO_SERVER_BIN:-}"
cmake --build "$build" -j"$jobs"

echo "== ctest"
(cd "$build" && ctest --output-on-failure -j2)

if [[ "$fuzz_seconds" != "0" ]]; then
    if ! command -v clang++ >/dev/null; then
        echo "test-host: clang++ missing, fuzz pass skipped" >&2
    else
        echo "== fuzz (${fuzz_seconds}s per target)"
        CC=clang CXX=clang++ cmake -S "$repo" --preset host-fuzz -B "$fuzz_build" "${generator[@]}" >/dev/null
        targets=(byte_array api_origin validate_document minisign answer_encoder)
        cmake --build "$fuzz_build" -j"$jobs" --target "${targets[@]/#/fuzz_}"
        work="$(mktemp -d)"
        trap 'rm -rf "$work"' EXIT
        for target in "${targets[@]}"; do
            mkdir -p "$work/$target"
            (cd "$work" && "$fuzz_build/tests/host/fuzz_$target" -max_total_time="$fuzz_seconds" -runs="$fuzz_runs" -seed="$fuzz_seed" -max_len=1024 \
                -print_final_stats=1 "$work/$target" "$repo/tests/host/fuzz/corpus/$target" 2>"$work/$target.log") || {
                tail -40 "$work/$target.log" >&2
                echo "test-host: fuzz_$target found a failure" >&2
                exit 1
            }
            grep -E "stat::number_of_executed_units" "$work/$target.log" | sed "s/^/fuzz_$target: /"
        done
    fi
fi
echo "== host tests passed"
