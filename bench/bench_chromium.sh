#!/usr/bin/env bash
# Prints Ruffle's CPU and memory for the 774 x 608 15 fps movie bench_ruffleprocess plays (or each
# movie given), in Debian's Chromium with the same pinned Ruffle files and options, beside
# bench_ruffleprocess's own figures of the same run (Ruffle in the engine process, as the launcher
# plays it). Needs an X server with a window manager; run it as
#   tests/support/run-with-window-manager.sh bench/bench_chromium.sh BUILD_DIR [MOVIE...]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
shift || true
command -v chromium >/dev/null || { echo "chromium is not installed (tools/setup.sh installs it)" >&2; exit 77; }
work=$(mktemp -d)
cleanup() {
  [ -n "${browser:-}" ] && kill "$browser" 2>/dev/null
  [ -n "${server:-}" ] && kill "$server" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

if [ $# -eq 0 ]; then
  # The movie bench_ruffleprocess makes: the test pattern and a tone, 12 seconds.
  ffmpeg -v error -y -f lavfi -i testsrc=size=774x608:rate=15 -f lavfi -i sine=frequency=440:sample_rate=22050 \
    -t 12 -c:v flv -c:a libmp3lame -ar 22050 -f swf "$work/generated.swf"
  set -- "$work/generated.swf"
fi
cp -r "$build/curso/ruffle" "$work/ruffle"
cat >"$work/index.html" <<'PAGE'
<!DOCTYPE html>
<html><head><meta charset="utf-8">
<style>html, body { margin: 0; width: 100%; height: 100%; overflow: hidden; background: #000; }
ruffle-player { display: block; width: 100%; height: 100%; }</style>
<script>window.RufflePlayer = { config: { polyfills: false } };</script>
<script src="ruffle/ruffle.js"></script></head>
<body><script>
const player = window.RufflePlayer.newest().createPlayer();
document.body.appendChild(player);
player.ruffle().load({ url: "bench.swf", scale: "showAll", letterbox: "on", quality: "high", wmode: "window",
  allowNetworking: "all", allowFullscreen: false, splashScreen: false, unmuteOverlay: "hidden", autoplay: "on" });
</script></body></html>
PAGE

port=$((20000 + RANDOM % 20000))
(cd "$work" && exec python3 -m http.server "$port" --bind 127.0.0.1 >/dev/null 2>&1) &
server=$!
sleep 1

# The process and all its descendants.
tree() {
  local child
  echo "$1"
  for child in $(pgrep -P "$1"); do tree "$child"; done
}
cpu_ticks() {
  local total=0 pid fields
  for pid in $(tree "$1"); do
    fields=$(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null) || continue
    set -- $fields
    total=$((total + ${12} + ${13}))
  done
  echo "$total"
}
pss_mib() {
  local kib=0 pid value
  for pid in $(tree "$1"); do
    value=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup" 2>/dev/null) || continue
    kib=$((kib + ${value:-0}))
  done
  echo "scale=1; $kib / 1024" | bc
}

for movie in "$@"; do
  cp "$movie" "$work/bench.swf"
  flags=(--no-first-run --disable-background-networking --disable-component-update --disable-sync --disable-quic
    --autoplay-policy=no-user-gesture-required --user-data-dir="$work/profile" --window-size=774,608
    --app="http://127.0.0.1:$port/index.html")
  [ "$(id -u)" -eq 0 ] && flags=(--no-sandbox "${flags[@]}")
  chromium "${flags[@]}" >/dev/null 2>&1 &
  browser=$!
  # Loaded and playing well before the measured seconds start.
  sleep 4
  [ -n "${ZAFREL_BENCH_SHOT:-}" ] && import -window root "$ZAFREL_BENCH_SHOT"
  hz=$(getconf CLK_TCK)
  before=$(cpu_ticks "$browser")
  sleep 5
  after=$(cpu_ticks "$browser")
  chromium_cpu=$(echo "scale=3; ($after - $before) / $hz / 5" | bc)
  chromium_pss=$(pss_mib "$browser")
  kill "$browser"
  wait "$browser" 2>/dev/null || true
  browser=

  "$build/bench/bench_ruffleprocess" 1 "$movie" | tail -7
  # Chromium is measured from 4 s after its start, beside the later of the two spans.
  printf '%-44s %14s %14s %12s %12s %12s\n' "Debian's $(chromium --version | awk '{print $1, $2}')" "-" "-" "-" \
    "$chromium_cpu" "$chromium_pss"
done
