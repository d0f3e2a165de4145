#!/bin/sh
# tty_bench.sh: what the terminal display costs a walk. The same binary
# builds the catalog of the 300,000-file tree headless and on the terminal
# display inside tmux (100 x 30 cells), started by the script "click 1";
# the walk's time is that of the catalog file itself, from its creation
# (the temporary catalog's birth) to its last write, so the fixed pauses of
# the finish notice do not count. Runs alternate; medians are printed.
#   usage: bench/tty_bench.sh BUILD_DIR [RUNS]   (RUNS default 7)
set -eu
build=${1:?usage: tty_bench.sh BUILD_DIR [RUNS]}
runs=${2:-7}
here=$(dirname "$0")
bin="$build/vururedu"
tree=/tmp/vururedu-tree-300k
python3 "$here/walk_bench_tree.py" "$tree"
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }

work=$(mktemp -d /tmp/vururedu-ttybench-XXXXXX)
sock="$work/tmux.sock"
trap 'tmux -f /dev/null -S "$sock" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/catalog"
# The catalog goes to D:, so the tree itself is left as it is.
printf '[DavuzOzo]\r\nNebrodir=d:\\\r\n' > "$work/home/DAVUZOZO.INI"
printf 'click 1\n' > "$work/script"
args="--drive C=$tree --drive D=$work/catalog --windows-dir $work/home --input $work/script"

walk_seconds() {
  stat -c '%.9W %.9Y' "$work/catalog/NEBRO.DAT" | awk '{ printf "%.3f\n", $2 - $1 }'
}

run_headless() {
  rm -f "$work/catalog/NEBRO.DAT"
  W16_HOME="$work/home" "$bin" --display headless $args >/dev/null
  walk_seconds
}

run_tty() {
  rm -f "$work/catalog/NEBRO.DAT" "$work/done"
  tmux -f /dev/null -S "$sock" new-session -d -x 100 -y 30 \
    "env LANG=C.UTF-8 W16_HOME='$work/home' '$bin' --display tty $args; touch '$work/done'"
  while [ ! -e "$work/done" ]; do sleep 0.1; done
  walk_seconds
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: > "$work/headless"
: > "$work/tty"
i=0
while [ $i -lt "$runs" ]; do
  run_headless >> "$work/headless"
  run_tty >> "$work/tty"
  i=$((i + 1))
done
h=$(median < "$work/headless")
t=$(median < "$work/tty")
echo "headless walks: $(tr '\n' ' ' < "$work/headless")"
echo "tty walks:      $(tr '\n' ' ' < "$work/tty")"
echo "median headless $h s, tty $t s, tty/headless $(awk -v t="$t" -v h="$h" 'BEGIN { printf "%.3f", t / h }')"
