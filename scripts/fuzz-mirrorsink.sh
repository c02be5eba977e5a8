#!/usr/bin/env bash
# Short libFuzzer runs over the mirroring library's RTP, KCP and FEC parsers.
# Usage: scripts/fuzz-mirrorsink.sh [seconds per parser, default 30]
# Needs clang-14 and libclang-rt-14-dev (Debian), which the build itself does not.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang++-14 >/dev/null || [ ! -d /usr/lib/llvm-14/lib/clang ]; then
  echo "fuzz-mirrorsink: installing clang-14 and libclang-rt-14-dev" >&2
  apt-get install -y -q clang-14 libclang-rt-14-dev >/dev/null
fi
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
