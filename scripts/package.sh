#!/usr/bin/env bash
# Makes the release: the Debian package corvalis-qmx_<version>_amd64.deb (CPack, in the build
# folder), checked by lintian; with --video also the show as a 1080p60 video,
# corvalis-qmx-invitation-1080p60.mp4 (H.264 CRF 18, AAC 192 kbit/s from the soundtrack).
# Usage: scripts/package.sh [--video] [--build DIR] [--no-build]
#   --build DIR   the build folder (default: build, made and built as scripts/setup.sh does)
#   --no-build    package DIR as it is, already built (the tests do this)
# The video is a whole-show render at 1920 x 1080, nice'd: tens of minutes on a software
# renderer. Its progress bar shows on a terminal; the time it took is printed at the end.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="build"
video=0
make=1
while [ $# -gt 0 ]; do
  case "$1" in
    --video) video=1 ;;
    --build) build="${2:?--build needs a folder}"; shift ;;
    --no-build) make=0 ;;
    -h|--help) sed -n '2,10s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "package.sh: unknown argument $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done
case "$build" in /*) ;; *) build="$here/$build" ;; esac

if [ "$make" = 1 ]; then
  "$here/scripts/setup.sh" "$(realpath --relative-to="$here" "$build")"
fi
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
deb="$build/corvalis-qmx_${version}_amd64.deb"

# CPack installs the tree into its own staging folder, strips the programs and computes the
# library dependencies with dpkg-shlibdeps.
rm -f "$deb"
(cd "$build" && cpack -G DEB -C RelWithDebInfo >"$build/cpack.log" 2>&1) || {
  cat "$build/cpack.log" >&2
  echo "package.sh: cpack failed" >&2
  exit 1
}
[ -f "$deb" ] || { echo "package.sh: cpack made no $deb" >&2; exit 1; }
echo "package: $deb ($(du -h "$deb" | cut -f1))"
dpkg-deb -f "$deb" Depends | sed 's/^/  Depends: /'

# Errors fail the release; warnings and notes are shown.
if command -v lintian >/dev/null; then
  lintian_out="$(lintian --display-info "$deb" 2>&1 || true)"
  lintian_out="$(echo "$lintian_out" | grep -v 'running with root privileges' || true)"
  if [ -n "$lintian_out" ]; then echo "$lintian_out" | sed 's/^/  lintian: /'; fi
  if echo "$lintian_out" | grep -q '^E: '; then
    echo "package.sh: lintian reports errors" >&2
    exit 1
  fi
  echo "lintian: $(echo "$lintian_out" | grep -c '^E: ' || true) errors, $(echo "$lintian_out" | grep -c '^W: ' || true) warnings, $(echo "$lintian_out" | grep -c '^I: ' || true) notes"
else
  echo "package.sh: lintian is not installed; the package is not checked" >&2
fi

if [ "$video" = 1 ]; then
  out="$build/corvalis-qmx-invitation-1080p60.mp4"
  echo "video: rendering the whole show to $out (1920x1080, 60 fps)"
  start=$(date +%s)
  nice -n 19 "$build/corvalis-render" --data "$build" --size 1920x1080 --fps 60 \
    --video "$out"
  took=$(( $(date +%s) - start ))
  printf 'video: %s, %s, rendered in %dm%02ds\n' "$out" "$(du -h "$out" | cut -f1)" \
    $((took / 60)) $((took % 60))
fi
