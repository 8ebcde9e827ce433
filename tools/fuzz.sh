#!/usr/bin/env bash
# Builds the fuzz preset and runs one fuzz target for a while:  tools/fuzz.sh NAME SECONDS
# The seed corpus is tests/fuzz-corpus/NAME/; inputs libFuzzer finds go to build-fuzz/corpus/NAME/ and
# crashers to build-fuzz/crashes/NAME/ (copy a crasher into the seed corpus once it is fixed).
set -euo pipefail
cd "$(dirname "$0")/.."

name=${1:?usage: tools/fuzz.sh NAME SECONDS}
seconds=${2:?usage: tools/fuzz.sh NAME SECONDS}
[[ "$name" =~ ^[a-z0-9_]+$ ]] || { echo "fuzz: bad target name: $name" >&2; exit 2; }
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "fuzz: bad number of seconds: $seconds" >&2; exit 2; }

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${name}_fuzzer"

work=build-fuzz/corpus/$name
crashes=build-fuzz/crashes/$name
mkdir -p "$work" "$crashes"
build-fuzz/fuzz/"${name}_fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
  -artifact_prefix="$crashes/" "$work" "tests/fuzz-corpus/$name"
