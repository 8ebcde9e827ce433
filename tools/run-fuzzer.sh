#!/usr/bin/env bash
# Builds one fuzz target with clang's libFuzzer, ASan and UBSan in build-fuzz/ and runs it for N seconds
# on a copy of its seed corpus:  tools/run-fuzzer.sh avm1 60
# New inputs it finds stay in build-fuzz/corpus/<name>; crashes land in build-fuzz/ as crash-*.
set -euo pipefail
cd "$(dirname "$0")/.."

name=${1:?usage: run-fuzzer.sh <target> [seconds]}
seconds=${2:-60}
[[ "$name" =~ ^[a-z0-9_]+$ ]] || { echo "run-fuzzer: bad target name: $name" >&2; exit 2; }
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "run-fuzzer: seconds must be a whole number: $seconds" >&2; exit 2; }

cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZAFREL_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-fuzz --target "${name}_fuzzer" -j 6

corpus="build-fuzz/corpus/$name"
mkdir -p "$corpus"
cp -n "fuzz/corpus/$name"/* "$corpus"/ 2>/dev/null || true
cd build-fuzz
exec "./fuzz/${name}_fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    "corpus/$name"
