#!/usr/bin/env bash
# Short libFuzzer runs over the mirroring library's RTP, KCP and FEC parsers.
# Usage: scripts/fuzz-mirrorsink.sh [seconds per parser, default 30]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWALL_TESTS=OFF -DMIRRORSINK_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
for name in rtp kcp fec; do
  cmake --build "$build" -j 4 --target "mirrorsink_fuzz_$name"
  work="$build/corpus-$name"
  mkdir -p "$work"
  "$build/libs/mirrorsink/mirrorsink_fuzz_$name" -max_total_time="$seconds" -rss_limit_mb=2048 \
    "$work" "libs/mirrorsink/fuzz/corpus/$name"
done
