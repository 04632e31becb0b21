#!/usr/bin/env bash
# Runs a command inside a private D-Bus session whose Secret Service is a
# throw-away gnome-keyring, created and unlocked with a throw-away password.
# No display reaches it, so an unlock prompt fails at once instead of waiting.
set -euo pipefail
home="$(mktemp -d)"
# The keyring daemon ends shortly after its bus, and may still be writing
# its files when the session has returned: try again for a few seconds.
cleanup() {
  for _ in $(seq 50); do
    rm -rf "$home" 2>/dev/null && return
    sleep 0.1
  done
  rm -rf "$home"
}
trap cleanup EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# dbus-run-session ends the keyring daemon with the session. Not exec'd, so
# the trap above removes the home afterwards.
status=0
dbus-run-session -- bash -c '
  printf %s "descartavel-$RANDOM" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$@"' keyring "$@" || status=$?
exit "$status"
