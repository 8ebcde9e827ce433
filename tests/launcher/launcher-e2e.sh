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

# Runs the command every tenth of a second until it succeeds; fails once $1 seconds have passed.
poll() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# The process's descendants, by pid.
descendants() {
  local child
  for child in $(pgrep -P "$1"); do
    echo "$child"
    descendants "$child"
  done
}

# Those of the pids that still run.
alive() {
  local pid
  for pid in "$@"; do [ -d "/proc/$pid" ] && echo "$pid"; done
}
all_gone() { [ -z "$(alive "$@")" ]; }

# The number of pixels that differ between two pictures.
pixels_changed() {
  local changed
  changed=$(compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1)
  echo "${changed%.*}"
}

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

# True once the window's picture differs from $2 in more than $3 pixels; keeps the new picture in $4.
window_changed() {
  import -window "$1" "$4" 2>/dev/null && [ "$(pixels_changed "$2" "$4")" -gt "$3" ] 2>/dev/null
}

# True once the window has the outer size $2.
has_outer_size() { [ "$(outer_size "$1")" = "$2" ]; }

# The title band of the pager's page, which names the page shown.
band_changed() {
  import -window "$menu" -crop 370x26+240+144 +repage "$work/band.png" 2>/dev/null &&
    [ "$(pixels_changed "$work/band-before.png" "$work/band.png")" -gt 0 ] 2>/dev/null
}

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
    import -window "$menu" -crop 370x26+240+144 +repage "$work/band-before.png"
    xdotool mousemove --window "$menu" "${tab%,*}" "${tab#*,}" click 1
    poll 10 band_changed || fail "the pager did not turn to the page of the tab at $tab"
  fi
  xdotool mousemove --window "$menu" "${point%,*}" "${point#*,}" click 1
  title="Zafrel - Reproduciendo video \"$caption\""
  player=$(wait_window "$title") || { import -window root "$work/fail.png"; fail "no player window titled $title"; }
  # The window manager frames the window and the player sizes it to its outer size.
  poll 10 has_outer_size "$player" "$size" || fail "player for \"$caption\" is $(outer_size "$player") outside, not $size"
  # A movie that plays changes the picture again and again; the first change alone could be the
  # movie's first frame replacing the empty player.
  import -window "$player" "$work/a.png"
  poll 15 window_changed "$player" "$work/a.png" 100 "$work/b.png" &&
    poll 15 window_changed "$player" "$work/b.png" 100 "$work/c.png" ||
    fail "the movie of \"$caption\" does not play"
  # The size holds once the movie plays: nothing resizes the window afterwards.
  got=$(outer_size "$player")
  [ "$got" = "$size" ] || fail "player for \"$caption\" is $got outside once playing, not $size"
  # Our own engine plays the sample movies in a process of its own, as Ruffle would in another.
  # Either way the launcher never loads the web engine.
  grep -q libQt6WebEngineCore "/proc/$app_pid/maps" && fail "the launcher loaded the web engine for \"$caption\""
  engine=$(descendants "$app_pid")
  xdotool windowactivate --sync "$player" key --clearmodifiers alt+F4
  for _ in $(seq 100); do xdotool search --name "^Zafrel - Reproduciendo" >/dev/null 2>&1 || break; sleep 0.1; done
  xdotool search --onlyvisible --name "^Zafrel - Reproduciendo" >/dev/null 2>&1 && fail "the player window did not close"
  kill -0 "$app_pid" 2>/dev/null || fail "the launcher ended after closing a player"
  poll 10 all_gone $engine || fail "processes of the player of \"$caption\" remain: $(alive $engine)"
  echo "ok: $caption ($got)"
done

xdotool windowactivate --sync "$menu" key --clearmodifiers alt+F4
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
wait "$app_pid"; code=$?
app_pid=
[ "$code" -eq 0 ] || fail "the launcher ended with exit code $code"
echo "ok: the launcher closed with exit code 0"
