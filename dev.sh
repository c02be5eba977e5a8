#!/usr/bin/env bash
# ./dev.sh start   install, build optimised, start the display host (which starts its control server)
# ./dev.sh test    install, build with sanitizers, run every test
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
cd "$top"
jobs=$(nproc)

build() {  # build <dir> <cmake args...>
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

case "${1:-}" in
  start)
    scripts/setup.sh
    build build/release -DCMAKE_BUILD_TYPE=Release -DWALL_TESTS=OFF
    exec build/release/stage/wallhost
    ;;
  test)
    scripts/setup.sh
    build build/test -DCMAKE_BUILD_TYPE=Debug -DWALL_SANITIZE=ON -DWALL_TESTS=ON
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
    scripts/netns-run.sh ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 300
    # Short libFuzzer runs over the screen-mirroring library's parsers (clang).
    scripts/fuzz-mirrorsink.sh 10
    ;;
  *)
    echo "usage: $0 start|test" >&2
    exit 2
    ;;
esac
