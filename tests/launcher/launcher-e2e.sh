#!/usr/bin/env bash
# Starts the launcher next to the sample content, clicks a video link of each player size as a
# user would, and checks each player window's title, outer size and that its movie plays; then
# closes the player and the launcher. Runs on the X server and window manager that
# tests/support/run-with-window-manager.sh provides.
# Usage: launcher-e2e.sh COURSE_FOLDER
set -uo pipefail
course=$1
launcher="$course/zafrel9demo"
work=$(mktemp -d)
fail() { echo "FAIL: $*"; exit 1; }

for tool in xdotool xprop import compare; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 77; }
done
[ -x "$launcher" ] || fail "no launcher at $launcher"

cleanup() {
  [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Waits for a window whose title is exactly $1 and prints its id.
wait_window() {
  local id
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --name "^$(printf '%s' "$1" | sed 's/[][\.*^$()+?{}|]/\\&/g')\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# The frame (outer) size of a window: its client size plus the window manager's frame extents.
outer_size() {
  local id=$1 w h extents l r t b
  eval "$(xdotool getwindowgeometry --shell "$id")"
  w=$WIDTH h=$HEIGHT
  extents=$(xprop -id "$id" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' ')
  IFS=, read -r l r t b <<<"${extents:-0,0,0,0}"
  echo "$((w + l + r))x$((h + t + b))"
}

"$launcher" >"$work/launcher.log" 2>&1 &
app_pid=$!
menu=$(wait_window "Demostración y curso en videos") || fail "the menu window did not appear"
eval "$(xdotool getwindowgeometry --shell "$menu")"
[ "${WIDTH}x${HEIGHT}" = "622x572" ] || fail "menu client area is ${WIDTH}x${HEIGHT}, not 622x572"

# tab: the pager tab to press first (empty: stay), x,y: a point on the link's caption in the client
# area, then the caption and the player's outer size.
cases=(
  "|25,93|Introducción al curso en videos|774x608"
  "|278,186|Demo 1: Breve explicación del Zafrel|773x588"
  "25,256|278,306|Lección 6: Registro de trabajos no rutinarios|774x588"
)
for row in "${cases[@]}"; do
  IFS='|' read -r tab point caption size <<<"$row"
  if [ -n "$tab" ]; then
    xdotool mousemove --window "$menu" "${tab%,*}" "${tab#*,}" click 1
    sleep 0.3
  fi
  xdotool mousemove --window "$menu" "${point%,*}" "${point#*,}" click 1
  title="Zafrel - Reproduciendo video \"$caption\""
  player=$(wait_window "$title") || { import -window root "$work/fail.png"; fail "no player window titled $title"; }
  sleep 3
  got=$(outer_size "$player")
  [ "$got" = "$size" ] || fail "player for \"$caption\" is $got outside, not $size"
  import -window "$player" "$work/a.png"
  sleep 1
  import -window "$player" "$work/b.png"
  changed=$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 | cut -d' ' -f1)
  [ "${changed%.*}" -gt 100 ] 2>/dev/null || fail "the movie of \"$caption\" does not play ($changed pixels changed)"
  xdotool windowactivate --sync "$player" key --clearmodifiers alt+F4
  for _ in $(seq 100); do xdotool search --name "^Zafrel - Reproduciendo" >/dev/null 2>&1 || break; sleep 0.1; done
  xdotool search --onlyvisible --name "^Zafrel - Reproduciendo" >/dev/null 2>&1 && fail "the player window did not close"
  kill -0 "$app_pid" 2>/dev/null || fail "the launcher ended after closing a player"
  echo "ok: $caption ($got)"
done

xdotool windowactivate --sync "$menu" key --clearmodifiers alt+F4
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
wait "$app_pid"; code=$?
app_pid=
[ "$code" -eq 0 ] || fail "the launcher ended with exit code $code"
echo "ok: the launcher closed with exit code 0"
