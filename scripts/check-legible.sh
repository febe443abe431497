#!/usr/bin/env bash
# Can the invitation be read? Renders the whole show at 2 frames a second with corvalis-render,
# crops every frame to the title-safe area (5 % off each edge), reads it with tesseract, and fails
# unless each line of the facts table and of the credits at the top of content/demo.lua is read
# whole in at least 4 frames (2 seconds of the show).
# Usage: scripts/check-legible.sh [build-dir]   (default: build; corvalis-render and its data
# built there). The site's host is CORVALIS_SITE_HOST when set (a plain host name, as the
# launcher takes it), else the launcher's default.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
min_frames=4
jobs=2

for tool in tesseract ffmpeg lua5.1; do
  command -v "$tool" >/dev/null || { echo "check-legible: $tool is missing" >&2; exit 2; }
done

# The host the program hands the script: the setting, or the default the launcher keeps.
host="${CORVALIS_SITE_HOST:-}"
if [ -z "$host" ]; then
  host="$(sed -n 's/.*kDefaultSiteHost = "\(.*\)";.*/\1/p' "$here/demo/LauncherModel.cpp")"
fi
[ -n "$host" ] || { echo "check-legible: cannot find the launcher's default host" >&2; exit 2; }

# The lines to read: the FACTS and CREDITS tables, evaluated as the script would.
lines="$(
  {
    printf 'SiteHost = [==[%s]==]\n' "$host"
    sed -n '/^local FACTS = {/,/^}/p; /^local CREDITS = {/,/^}/p' "$here/content/demo.lua"
    cat <<'EOF'
local keys = {}
for k in pairs(FACTS) do keys[#keys + 1] = k end
table.sort(keys)
for _, k in ipairs(keys) do
  for _, s in ipairs(FACTS[k]) do print(k .. "\t" .. s) end
end
for _, s in ipairs(CREDITS) do print("credit\t" .. s) end
EOF
  } | lua5.1 -
)"
[ -n "$lines" ] || { echo "check-legible: no facts found in content/demo.lua" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/check-legible.XXXXXX")"
trap 'rm -rf "$work"' EXIT

(cd "$build" && DISPLAY= CORVALIS_SITE_HOST="$host" ./corvalis-render --data "$build" --fps 2 \
  --frames "$work/frames" >"$work/render.log" 2>&1) || {
  cat "$work/render.log" >&2
  echo "check-legible: corvalis-render failed" >&2
  exit 1
}

# The title-safe area, grey, at 480 x 360: text in it is 20 to 40 pixels high, which tesseract
# reads well and quickly.
mkdir -p "$work/safe"
ffmpeg -nostdin -loglevel error -start_number 0 -i "$work/frames/frame-%06d.png" \
  -vf "crop=iw*0.9:ih*0.9,scale=480:360,format=gray" -start_number 0 "$work/safe/%06d.png"
rm -rf "$work/frames"

# One tesseract at a time per job, each on one thread.
find "$work/safe" -name '*.png' -print0 | sort -z |
  OMP_THREAD_LIMIT=1 xargs -0 -P "$jobs" -n 16 sh -c \
    'for f do tesseract "$f" "${f%.png}" --psm 3 >/dev/null 2>&1 || exit 1; done' sh

# One line per frame (a frame where nothing was read gives none): upper case, every run of blanks
# one space.
awk 'FNR == 1 && NR > 1 { print line; line = "" } { line = line " " $0 } END { print line }' \
  "$work"/safe/*.txt | tr -s ' \t' ' ' | tr '[:lower:]' '[:upper:]' >"$work/read.txt"
frames="$(find "$work/safe" -name '*.txt' | wc -l)"

status=0
printf 'frames read: %s (2 a second)\n' "$frames"
printf '%-14s %6s  %s\n' "fact" "frames" "line"
while IFS=$'\t' read -r key text; do
  want="$(printf '%s' "$text" | tr -s ' ' | tr '[:lower:]' '[:upper:]')"
  count="$(grep -cwF -- "$want" "$work/read.txt" || true)"
  mark=""
  if [ "$count" -lt "$min_frames" ]; then
    mark="  <- fewer than $min_frames"
    status=1
  fi
  printf '%-14s %6s  %s%s\n' "$key" "$count" "$want" "$mark"
done <<<"$lines"
if [ "$status" -ne 0 ]; then
  echo "check-legible: some lines are not read in $min_frames frames" >&2
fi
exit "$status"
