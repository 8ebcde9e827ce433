#!/usr/bin/env bash
# Sets up the machine, builds the launcher with the sample course content and starts it.
# Arguments are passed on to the launcher (e.g. "inv" to open on the inventory course).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/build.sh
exec build/curso/zafrel9demo "$@"
