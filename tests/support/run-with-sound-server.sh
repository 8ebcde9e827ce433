#!/bin/sh
# Runs a test program with a PulseAudio server of its own whose default sink writes what it plays
# into a FIFO at the pace of the system clock; the program finds the FIFO in ZAFREL_SOUND_FIFO and
# the server in PULSE_SERVER. The server is stopped at the end.
set -u
# 77: CTest's "skipped", for a machine without PulseAudio.
command -v pulseaudio >/dev/null 2>&1 || { echo "pulseaudio is not installed" >&2; exit 77; }
work=$(mktemp -d)
trap 'kill "$server" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

cat >"$work/server.pa" <<CONFIG
load-module module-pipe-sink file=$work/fifo sink_name=pipe format=s16le rate=44100 channels=2 use_system_clock_for_timing=yes
load-module module-native-protocol-unix socket=$work/native auth-anonymous=1
set-default-sink pipe
CONFIG
mkdir -p "$work/runtime"
HOME="$work" PULSE_RUNTIME_PATH="$work/runtime" pulseaudio -n -F "$work/server.pa" --daemonize=no \
    --exit-idle-time=-1 --use-pid-file=no --log-target=file:"$work/server.log" &
server=$!
for _ in $(seq 100); do [ -S "$work/native" ] && break; sleep 0.1; done
[ -S "$work/native" ] || { echo "PulseAudio did not start" >&2; cat "$work/server.log" >&2; exit 1; }

PULSE_SERVER="unix:$work/native" ZAFREL_SOUND_FIFO="$work/fifo" "$@"
