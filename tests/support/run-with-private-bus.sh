#!/bin/sh
# Runs a test program on a private session bus of its own, so the fakes of the desktop's services
# can own their names without meeting the real ones. The bus starts nothing on demand.
set -eu
exec dbus-run-session --config-file="$(dirname "$0")/private-session-bus.conf" -- env QUORVEL_TEST_PRIVATE_BUS=1 "$@"
