#!/usr/bin/env bash
# Installs, idempotently, every Debian package needed to build, run and test the launcher,
# then the pinned Flash engine from npm. Safe to run again: installed packages are skipped.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  cmake ninja-build g++ pkg-config clang-format clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libxcb1-dev qt6-webengine-dev qt6-webengine-dev-tools
  qt6-svg-dev qt6-multimedia-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  libgl-dev libxkbcommon-dev
  xvfb xauth openbox xdotool x11-utils imagemagick procps
  zlib1g-dev liblzma-dev
  ffmpeg espeak-ng
  pulseaudio pulseaudio-utils
  libavcodec-dev libavutil-dev libswresample-dev libswscale-dev
  fonts-wine fonts-liberation fonts-dejavu-core
  desktop-file-utils appstream
  dbus at-spi2-core python3-pyatspi
  weston xwayland
)
# The conformance test runs on python3 (3.11 or later, for tomllib); the benchmarks also use it, with bc,
# to serve Debian's Chromium the page it plays the same Ruffle in, and to count.
packages+=(chromium bc python3)
# Node.js and npm: the machine's own when it has them (a packaged npm may conflict with it).
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The engine: installed from the lock file, only when it is not there already at the pinned version.
ruffle="$here/third_party/ruffle"
if [ ! -f "$ruffle/node_modules/@ruffle-rs/ruffle/ruffle.js" ] \
   || [ "$ruffle/package-lock.json" -nt "$ruffle/node_modules/.package-lock.json" ]; then
  (cd "$ruffle" && npm ci --no-audit --no-fund)
fi
