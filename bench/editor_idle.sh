#!/usr/bin/env bash
# CPU use of the idle editor window: starts morvane on the sample spell file,
# lets it sit for SECONDS and prints its CPU time as a share of one core.
# Needs a display, e.g.: xvfb-run -a bench/editor_idle.sh build/morvane 10
set -euo pipefail
editor=$(realpath "${1:-build/morvane}")
seconds=${2:-10}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$(dirname "$0")/../examples/spells.std" "$dir/"
cd "$dir"
"$editor" &
pid=$!
sleep 2 # start-up
read -r -a before < "/proc/$pid/stat"
sleep "$seconds"
read -r -a after < "/proc/$pid/stat"
kill "$pid"
wait "$pid" 2>/dev/null || true
ticks=$(( (after[13] + after[14]) - (before[13] + before[14]) ))
hz=$(getconf CLK_TCK)
awk -v t="$ticks" -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "idle editor: %.2f%% of one core over %d s\n", 100 * t / hz / s, s }'
