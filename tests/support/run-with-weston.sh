#!/bin/sh
# Runs a test program in a Wayland session: Weston on its headless back end with Xwayland, as a
# desktop without a screen has it. WAYLAND_DISPLAY and DISPLAY name the compositor and its X server;
# both are stopped at the end.
set -u
# 77: CTest's "skipped", for a machine without the compositor or its X server.
for tool in weston Xwayland; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed" >&2; exit 77; }
done
work=$(mktemp -d)
trap 'kill "$compositor" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
chmod 700 "$work"
XDG_RUNTIME_DIR=$work
WAYLAND_DISPLAY=wayland-test
XDG_SESSION_TYPE=wayland
export XDG_RUNTIME_DIR WAYLAND_DISPLAY XDG_SESSION_TYPE
unset DISPLAY

weston --backend=headless-backend.so --xwayland --socket="$WAYLAND_DISPLAY" --width=1280 --height=1024 \
    --idle-time=0 >"$work/weston.log" 2>&1 &
compositor=$!
# Weston names the display its X server listens on once it is ready for X clients.
for _ in $(seq 100); do
    grep -q 'xserver listening on display' "$work/weston.log" && break
    sleep 0.1
done
number=$(sed -n 's/.*xserver listening on display :\([0-9]*\).*/\1/p' "$work/weston.log" | head -n 1)
[ -n "$number" ] || { echo "weston did not start its X server" >&2; cat "$work/weston.log" >&2; exit 1; }
DISPLAY=":$number"
export DISPLAY

"$@"
