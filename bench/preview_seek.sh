#!/bin/bash
# corvalis-preview on the show: how long a seek and a saved script take to reach the screen
# (p50/p95), whether the frame after each seek is corvalis-render's (PSNR), and what the
# on-screen display costs per frame. Not a test: figures for the README, on this machine.
#   bench/preview_seek.sh BUILD_DIR [WIDTHxHEIGHT]
# Needs a display (xvfb-run -a -s "-screen 0 1920x1080x24" bench/preview_seek.sh build).
set -u
build=$(cd "${1:-build}" && pwd)
size=${2:-800x600}
work=$(mktemp -d /tmp/preview-bench-XXXXXX)
script=$work/demo.lua
# The show from source, with its tempo table in front (as the build compiles it).
cat "$build/generated-script/tempo.lua" "$(dirname "$0")/../content/demo.lua" > "$script"
cd "$work"
export SDL_AUDIODRIVER=dummy CORVALIS_PREVIEW_TIMING=1
export MESA_SHADER_CACHE_DIR=${MESA_SHADER_CACHE_DIR:-$build/mesa-cache}
"$build/corvalis-preview" --data "$build" --script "$script" --size "$size" --no-music --start 5 \
    > log.txt 2> err.txt &
pid=$!
wait_line() { # pattern, count: waits until the log holds count lines matching pattern
    for _ in $(seq 1200); do
        [ "$(grep -c -- "$1" log.txt)" -ge "$2" ] && return 0
        sleep 0.25
    done
    echo "timed out waiting for '$1'" >&2
    return 1
}
wait_line "^seek start" 1
window=$(xdotool search --sync --onlyvisible --pid "$pid" --name "^corvalis-preview$" | head -1)
xdotool key --window "$window" space
wait_line "^pause at" 1
seeks=1
shots=0
# Ahead by sections and 10 s (101 s is under motion blur), then back (the script starts afresh).
for key in Next Next Next Next ctrl+Right Next Next ctrl+Left Prior Home; do
    xdotool key --window "$window" "$key"
    seeks=$((seeks + 1))
    wait_line "^seek " "$seeks"
    xdotool key --window "$window" F12
    shots=$((shots + 1))
    wait_line "^screenshot " "$shots"
    # A save of the script where the seek went: reload and catch-up to the same time.
    touch "$script.tmp" && cp "$script" "$script.tmp" && mv "$script.tmp" "$script"
    wait_line "^reload .*: ok" "$shots"
done
xdotool key --window "$window" F1 # the display off and on: a while of frames with it on
xdotool key --window "$window" F1
xdotool key --window "$window" space
sleep 5
xdotool key --window "$window" Escape
wait "$pid"

percentiles() { # values on stdin: n, p50, p95 (nearest rank)
    sort -n | awk '{v[NR]=$1} END {n=NR; p50=v[int((n*50+99)/100)]; p95=v[int((n*95+99)/100)];
                   printf "%d values, p50 %.0f ms, p95 %.0f ms\n", n, p50, p95}'
}
echo "seek -> frame on screen (key to swap, $size):"
grep "^seek " log.txt | grep -v "^seek start\|^seek reload" | sed 's/.*shown in \([0-9]*\) ms.*/\1/' | percentiles
echo "script saved -> new frame on screen:"
grep "^reload .*: ok" log.txt | sed 's/.* in \([0-9]*\) ms.*/\1/' | percentiles
grep "^display cost" log.txt

echo "frame after each seek against corvalis-render --start:"
for shot in $(grep "^screenshot " log.txt | awk '{print $2}'); do
    samples=$(basename "$shot" .png | sed 's/corvalis-preview-0*//; s/^$/0/')
    rm -rf "frames-$samples"
    "$build/corvalis-render" --data "$build" --script "$script" --size "$size" \
        --start "${samples}s" --end "$((samples + 735))s" --frames "frames-$samples" > /dev/null 2>&1
    psnr=$(compare -metric PSNR "$shot" frames-"$samples"/*.png null: 2>&1)
    printf "  %9d samples (%7.3f s): PSNR %s dB\n" "$samples" "$(echo "$samples / 44100" | bc -l)" "$psnr"
done
echo "log: $work/log.txt"
