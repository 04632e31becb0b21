#!/usr/bin/env bash
# Runs a command inside a private D-Bus session whose Secret Service is a
# throw-away gnome-keyring, created and unlocked with a throw-away password.
set -euo pipefail
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# dbus-run-session ends the keyring daemon with the session.
exec dbus-run-session -- bash -c '
  printf %s "descartavel-$RANDOM" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$@"' keyring "$@"
