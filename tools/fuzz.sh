#!/usr/bin/env bash
# Builds a fuzz target with clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs it for the given number of seconds from its seed corpus. New inputs it finds go to a
# working corpus under build/fuzz/, never into the seed folder.
#
#   tools/fuzz.sh [seconds]        (default 60; the one target: movieheader)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
target=movieheader
work="$here/build/fuzz/$target"
mkdir -p "$work/corpus"

clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$here" "$here/player/movieheader.cpp" "$here/tests/fuzz/fuzz_$target.cpp" -lz -llzma \
  -o "$work/fuzz_$target"

cd "$work"
"./fuzz_$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
  corpus "$here/tests/fuzz/$target-seeds"
