#!/bin/sh
# Runs a command in a D-Bus session of its own with the accessibility bus started, as a desktop
# with a screen reader has it.
set -u
for tool in dbus-run-session /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed" >&2; exit 77; }
done
exec dbus-run-session -- sh -c '/usr/libexec/at-spi-bus-launcher --launch-immediately & bus=$!; "$@"; status=$?; kill $bus; exit $status' sh "$@"
