#!/bin/sh
# walk_interleaved.sh: find(1) and two builds of the program (the second
# also with reading ahead off) on one tree, one run of each in turn for
# ROUNDS rounds, so that a change in the machine's load falls on all of
# them alike (hyperfine runs each command's runs together). Headless,
# "click 1", ZIP and ARC listing off; the program's times less the 2.5 s
# of its finish pause and notice; medians.
#   usage: bench/walk_interleaved.sh BEFORE AFTER TREE [ROUNDS]
#   CORES=0,1 runs everything under taskset -c 0,1.
set -eu
before=$(realpath "${1:?usage: walk_interleaved.sh BEFORE AFTER TREE [ROUNDS]}")
after=$(realpath "${2:?usage: walk_interleaved.sh BEFORE AFTER TREE [ROUNDS]}")
tree=${3:?usage: walk_interleaved.sh BEFORE AFTER TREE [ROUNDS]}
rounds=${4:-8}
pin=""
[ -n "${CORES:-}" ] && pin="taskset -c $CORES"
work=$(mktemp -d /tmp/vururedu-interleaved-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/catalog"
printf '[DavuzOzo]\r\nNebrodir=d:\\\r\n[VuRurEdu]\r\nXwsearch=C\r\ndozips=NO\r\ndoarcs=NO\r\n' \
  > "$work/home/DAVUZOZO.INI"
printf 'click 1\n' > "$work/script"
program() {  # program BINARY [VARIABLE=VALUE]: one whole run
  $pin env W16_HOME="$work/home" ${2:-} "$1" --display headless --drive C="$tree" \
    --drive D="$work/catalog" --windows-dir "$work/home" --input "$work/script"
}
clock() { date +%s.%N; }
i=0
while [ "$i" -lt "$rounds" ]; do
  i=$((i + 1))
  s=$(clock); $pin find "$tree" -xdev -printf '%s %p\n' >/dev/null; e=$(clock)
  echo "find $s $e 0" >>"$work/times"
  s=$(clock); program "$before" >/dev/null 2>&1; e=$(clock)
  echo "before $s $e 2.5" >>"$work/times"
  s=$(clock); program "$after" >/dev/null 2>&1; e=$(clock)
  echo "after $s $e 2.5" >>"$work/times"
  s=$(clock); program "$after" W16_READ_AHEAD=0 >/dev/null 2>&1; e=$(clock)
  echo "after,read-ahead-off $s $e 2.5" >>"$work/times"
done
python3 - "$work/times" "$tree" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    name, start, end, less = line.split()
    runs.setdefault(name, []).append(float(end) - float(start) - float(less))
find = statistics.median(runs["find"])
print(sys.argv[2] + ": " + " | ".join(
    "%s %.3f s (%.2fx)" % (k, statistics.median(v), statistics.median(v) / find)
    for k, v in runs.items()))
PY
