#!/usr/bin/env bash
# Sets up the machine, builds the launcher with the sample course content and starts it.
# Arguments are passed on to the launcher (e.g. "inv" to open on the inventory course).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

bash tools/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default
exec build/curso/zafrel9demo "$@"
