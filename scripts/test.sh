#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under a virtual X screen: once in the
# normal build, once more in a sanitizer build (AddressSanitizer with leak checks,
# UndefinedBehaviorSanitizer) kept in a second tree, <build-dir>-sanitize, without benchmarks.
# Usage: scripts/test.sh [build-dir]   (default: build)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-build}"
sanitize="$build-sanitize"
"$here/scripts/setup.sh" "$build"

run_tests() {
  export MESA_SHADER_CACHE_DIR="$here/$1/mesa-cache"
  mkdir -p "$MESA_SHADER_CACHE_DIR"
  (cd "$here/$1" &&
    xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
      ctest --output-on-failure -j"$(nproc)" --timeout 600)
}

status=0
run_tests "$build" || status=1

cmake -S "$here" -B "$here/$sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCORVALIS_SANITIZE=ON -DCORVALIS_BENCHMARKS=OFF
cmake --build "$here/$sanitize" -j"$(nproc)"
# Mesa's software renderer draws on the calling thread here: LeakSanitizer stops every thread for
# its check at exit, and a renderer thread ending meanwhile can crash its tracer (seldom, under
# load), which fails a test that passed.
LP_NUM_THREADS=0 run_tests "$sanitize" || status=1
exit "$status"
