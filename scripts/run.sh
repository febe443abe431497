#!/usr/bin/env bash
# Installs what is missing, builds, and starts the intro from the repository root.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh" build
cd "$here"
exec "$here/build/corvalis-intro" "$@"
