#!/usr/bin/env bash
# Host benchmarks (medians and ratios): the byte-array reader on a 10 MiB
# document (numbers and base64), start-up to the page's load event with
# resident memory against a bare WebKitGTK window showing the same web build
# (and one showing a one-line page), api_request through the window against
# curl, ApiClient and a bare WebKit message, the main loop's longest gap
# while a 20 MiB answer reaches the page, and save_document of a 10 MiB PDF against one write call
# and an fsync. Arguments pick parts by name (bytes, startup, api, gap, save);
# none runs them all. TARVO_BUILD_JOBS caps the build's parallel jobs.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARVO_HOST_BUILD_DIR:-$repo/build-host}"
embed="${TARVO_EMBED_DIR:-$repo/dist-desktop}"
runs="${TARVO_BENCH_RUNS:-7}"
if [[ ! -f "$embed/index.html" && "$embed" == "$repo/dist-desktop" ]]; then
    (cd "$repo" && npm run build:desktop >/dev/null)
fi
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$repo" --preset host -B "$build" "${generator[@]}" -DTARVO_EMBED_DIR="$embed" -DTARVO_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"${TARVO_BUILD_JOBS:-$(nproc)}" >/dev/null
bench="$build/bench/host"
xvfb=(xvfb-run -a -s "-screen 0 1920x1200x24")

parts=("$@")
picked() {
    [[ ${#parts[@]} -eq 0 ]] && return 0
    local part
    for part in "${parts[@]}"; do [[ "$part" == "$1" ]] && return 0; done
    return 1
}

if picked bytes; then
    echo "-- byte-array reader"
    "$bench/bench_byte_array"
fi
if picked startup; then
    echo "-- start-up and memory"
    "${xvfb[@]}" "$bench/bench_startup" "$bench/bench_startup_child" "$runs" "$embed"
fi
if picked api; then
    echo "-- api_request round trip"
    "${xvfb[@]}" "$bench/bench_api_round_trip"
fi
if picked gap; then
    echo "-- main loop during a 20 MiB answer"
    "${xvfb[@]}" "$bench/bench_answer_gap"
fi
if picked save; then
    echo "-- save_document of a 10 MiB PDF"
    "${xvfb[@]}" "$bench/bench_document_save"
fi
