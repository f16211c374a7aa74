#!/bin/sh
# Runs a test program inside a private session bus with an unlocked, throw-away keyring daemon, so
# the Secret Service backend is tested against the real service without touching the user's keys.
# The bus starts nothing on demand: the keyring's password prompts reach only the stand-in prompter
# a test hosts (PrivateKeyring), never the desktop's own. The daemon leaves with the bus when the
# program ends.
#
# With --without-login-keyring the daemon starts with no keyring at all, as on a first login
# without one: the first item stored asks for a new keyring's password.
set -eu
login=yes
if [ "${1:-}" = --without-login-keyring ]; then
    login=no
    shift
fi
export QUORVEL_TEST_KEYRING_PASSWORD="throw-away keyring password"
exec dbus-run-session --config-file="$(dirname "$0")/../../support/private-session-bus.conf" -- sh -c '
    set -eu
    login=$1
    shift
    home=$(mktemp -d)
    trap "rm -rf \"$home\"" EXIT
    export QUORVEL_TEST_PRIVATE_BUS=1 HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime"
    mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    if [ "$login" = yes ]; then
        printf %s "$QUORVEL_TEST_KEYRING_PASSWORD" | gnome-keyring-daemon --daemonize --unlock --components=secrets >/dev/null
    else
        gnome-keyring-daemon --daemonize --components=secrets >/dev/null
    fi
    # The daemon is forked before it owns its name on the bus: on a busy machine the program would
    # otherwise start before the service is there. Ten seconds at most.
    tries=0
    until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; do
        tries=$((tries + 1))
        [ "$tries" -ge 100 ] && break
        sleep 0.1
    done
    "$@"
' run-with-keyring "$login" "$@"
