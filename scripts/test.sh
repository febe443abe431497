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
# Mesa's software renderer draws on the calling thread here: fewer threads for LeakSanitizer to
# stop in its check at exit.
export LP_NUM_THREADS=0
# Nor does it use its shader cache here: in a process that loaded shaders from the cache,
# LeakSanitizer's check at exit may meet a bogus dynamic TLS block and crash ("Tracer caught
# signal 11"); one layer test did so in 5 runs of 6 with the cache and never without. Compiling
# every shader afresh costs this tree no time that shows (294 s either way).
export MESA_SHADER_CACHE_DISABLE=true
if ! run_tests "$sanitize"; then
  # LeakSanitizer's tracer itself seldom crashes in its check at exit ("Tracer caught signal"),
  # failing a test that passed (three times in some three thousand test processes so far).
  # When that is the only kind of failure, those tests run once more; a leak report or any
  # other failure stands.
  log="$here/$sanitize/Testing/Temporary/LastTest.log"
  tracer_only="$(awk '
    /^".*" start time:/ { tracer = 0 }
    /Tracer caught signal|LeakSanitizer has encountered a fatal error/ { tracer = 1 }
    /^Test Failed\./ { failed++; if (!tracer) other++ }
    END { print (failed > 0 && other == 0) ? "yes" : "no" }' "$log")"
  # Which processes meet it shifts with the code and with Mesa's shader cache, in both
  # directions (a layer test with the cache loaded, the video test of the render tool without
  # it, each every time): the rerun has the cache on, in an empty folder, so its shaders are
  # compiled afresh and none is loaded from a cache.
  if [ "$tracer_only" = yes ]; then
    echo "Only LeakSanitizer's tracer failed; running those tests once more, Mesa's shader cache on."
    rerun_cache="$here/$sanitize/mesa-cache-rerun"
    rm -rf "$rerun_cache"
    mkdir -p "$rerun_cache"
    (cd "$here/$sanitize" &&
      env -u MESA_SHADER_CACHE_DISABLE MESA_SHADER_CACHE_DIR="$rerun_cache" \
        xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
        ctest --output-on-failure --rerun-failed --timeout 600) || status=1
  else
    status=1
  fi
fi
exit "$status"
