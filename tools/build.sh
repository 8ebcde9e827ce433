#!/usr/bin/env bash
# Sets up the machine and builds everything (launcher, tools, sample content, tests) into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default
