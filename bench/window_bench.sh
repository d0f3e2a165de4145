#!/usr/bin/env bash
# The window display against the headless one: the whole program, `click 1`
# to its end, on the walk benchmark's trees of 20k and 300k files, and the
# start and end alone (`close DIALOGDRIVES`). The window runs draw on a
# private Xvfb screen started here, so its start-up is not measured.
#
# Usage: bench/window_bench.sh BUILD_DIR   (a Release build with the window
# display). Needs hyperfine, Xvfb and python3.
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "$1")/vururedu
work=$(mktemp -d /tmp/vururedu-window-bench.XXXXXX)
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" \
  >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
display=:$(cat "$work/display")
mkdir -p "$work/home" "$work/d"
printf 'click 1\n' >"$work/run"
printf 'close DIALOGDRIVES\n' >"$work/close"
for files in 20000:1334 300000:20000; do
  tree=/tmp/vururedu-tree-$((${files%%:*} / 1000))k
  python3 bench/walk_bench_tree.py "$tree" "${files%%:*}" "${files##*:}"
done
args="--drive D=$work/d --windows-dir $work/home"
hyperfine -w 1 -r 10 -N \
  -n "headless, start and end" "env W16_HOME=$work/home $program --display headless --drive C=/tmp/vururedu-tree-20k $args --input $work/close" \
  -n "window, start and end" "env DISPLAY=$display W16_HOME=$work/home $program --display window --drive C=/tmp/vururedu-tree-20k $args --input $work/close"
for t in 20k 300k; do
  hyperfine -w 1 -r 5 -N \
    -n "headless, $t files" "env W16_HOME=$work/home $program --display headless --drive C=/tmp/vururedu-tree-$t $args --input $work/run" \
    -n "window, $t files" "env DISPLAY=$display W16_HOME=$work/home $program --display window --drive C=/tmp/vururedu-tree-$t $args --input $work/run"
done
