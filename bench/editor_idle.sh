#!/usr/bin/env bash
# CPU use of the idle editor window: starts morvane on the sample spell file,
# clicks into the Name field (so that the cursor blinks), lets it sit for
# SECONDS and prints the CPU time its threads ran (/proc/PID/task/*/schedstat,
# in nanoseconds) as a share of one core.
# Needs a display and xdotool, e.g.: xvfb-run -a bench/editor_idle.sh build/morvane 10
set -euo pipefail
editor=$(realpath "${1:-build/morvane}")
seconds=${2:-10}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$(dirname "$0")/../examples/spells.std" "$(dirname "$0")/../data/morvane.rc" "$dir/"
cd "$dir"
"$editor" &
pid=$!
window=$(xdotool search --sync --onlyvisible --pid "$pid" --name '^Morvane')
sleep 1 # start-up
# The Name field, at (100, 45) of the screen, then the pointer off the window.
scale=$(xdotool getwindowgeometry --shell "$window" | awk -F= '/^WIDTH/ { print int($2 / 640) }')
xdotool mousemove --window "$window" $((100 * scale)) $((45 * scale)) click 1 mousemove 0 0
sleep 1
run_ns() { cat /proc/"$pid"/task/*/schedstat | awk '{ t += $1 } END { print t }'; }
before=$(run_ns)
start=$(date +%s%N)
sleep "$seconds"
after=$(run_ns)
end=$(date +%s%N)
kill "$pid"
wait "$pid" 2>/dev/null || true
awk -v ns=$((after - before)) -v wall=$((end - start)) \
    'BEGIN { printf "idle editor: %.3f%% of one core over %.1f s\n", 100 * ns / wall, wall / 1e9 }'
