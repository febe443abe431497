#!/usr/bin/env bash
# The whole test suite, five times over, while four busy loops compete for the cores: a test that
# waits on real time must wait for its condition, not for a moment the scheduler may not give it.
# Builds first (scripts/setup.sh), then loads the machine. Any failed run fails the script.
# Usage: scripts/loaded-suite.sh [build-dir] [runs]   (defaults: build, 5)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-build}"
runs="${2:-5}"
"$here/scripts/setup.sh" "$build"

busy=()
stop_busy() {
  for pid in "${busy[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
}
trap stop_busy EXIT
for _ in 1 2 3 4; do
  bash -c 'while :; do :; done' &
  busy+=("$!")
done

export MESA_SHADER_CACHE_DIR="$here/$build/mesa-cache"
mkdir -p "$MESA_SHADER_CACHE_DIR"
cd "$here/$build"
failed=0
for run in $(seq 1 "$runs"); do
  echo "=== run $run of $runs, with ${#busy[@]} busy loops"
  if ! xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
      ctest --output-on-failure -j"$(nproc)" --timeout 600; then
    failed=$((failed + 1))
  fi
done
echo "=== $failed of $runs runs failed"
[ "$failed" -eq 0 ]
