#!/usr/bin/env bash
# Installs what is missing, builds the intro and its data (nothing else), and starts it from the
# build folder, which holds data/: the program reads ./data/ from its working directory.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh" build corvalis-intro
cd "$here/build"
exec ./corvalis-intro "$@"
