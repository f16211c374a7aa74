#!/bin/sh
# Runs a test program on a private session bus of its own, so a fake desktop portal can own the
# portal's name without meeting the real one.
set -eu
exec dbus-run-session -- env QUORVEL_TEST_PRIVATE_BUS=1 "$@"
