#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under a virtual X screen.
# Usage: scripts/test.sh [build-dir]   (default: build)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-build}"
"$here/scripts/setup.sh" "$build"
export MESA_SHADER_CACHE_DIR="$here/$build/mesa-cache"
mkdir -p "$MESA_SHADER_CACHE_DIR"
cd "$here/$build"
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
  ctest --output-on-failure -j"$(nproc)" --timeout 600
