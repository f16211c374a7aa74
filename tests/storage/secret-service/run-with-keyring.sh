#!/bin/sh
# Runs a test program inside a private session bus with an unlocked, throw-away keyring daemon, so
# the Secret Service backend is tested against the real service without touching the user's keys.
# The daemon leaves with the bus when the program ends.
set -eu
exec dbus-run-session -- sh -c '
    set -eu
    home=$(mktemp -d)
    trap "rm -rf \"$home\"" EXIT
    export QUORVEL_TEST_PRIVATE_BUS=1 HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime"
    mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    printf %s "throw-away keyring password" | gnome-keyring-daemon --daemonize --unlock --components=secrets >/dev/null
    "$@"
' run-with-keyring "$@"
