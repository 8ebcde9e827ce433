#!/usr/bin/env bash
# Sets up the machine, builds everything and runs the whole test suite. The tests that need real
# windows start their own X server and window manager, so no display is needed. Exits non-zero on
# any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/build.sh

ctest --preset default
