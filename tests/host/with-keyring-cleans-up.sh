#!/usr/bin/env bash
# with-keyring.sh leaves no throw-away home behind in the temporary folder.
set -euo pipefail
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
TMPDIR="$tmp" "$(dirname "$0")/with-keyring.sh" true
left="$(ls -A "$tmp")"
[[ -z "$left" ]] || { echo "left behind: $left" >&2; exit 1; }
