#!/bin/sh
# round_table.sh: the walk's table in one sitting, for a quiet machine: the
# whole program against find(1) side by side, one hyperfine run per row (the
# shallow and deep 300k trees, the deep tree of 1,000,000 files, one
# directory of 1,000,000 files, /usr warm; the 300k tree and /usr on two
# processors; on a cold cache, where caches may be dropped, against fd with
# a stat per entry), then the stat calls of whole runs (strace -f -c), the
# one-thread floors (bench/floor_walk: a stat per entry, and a stat per
# directory only) and peak RSS. Where caches cannot be dropped the cold rows
# come from bench/walk_cold.sh (a loop-mounted file system remounted before
# each run). Every program run is headless, "click 1",
# ZIP and ARC listing off, shown less the time of a run on an empty tree
# (start, dialogs, finish notice) measured beside it.
#   usage: bench/round_table.sh BUILD_DIR
#   (BUILD_DIR: a Release build configured with -DVURUREDU_BENCH=ON)
#   RUNS=N sets hyperfine's runs per command (default 5); COLD=no leaves the
#   cold rows out (dropping the caches slows everyone else on the machine).
set -eu
build=$(realpath "${1:?usage: round_table.sh BUILD_DIR}")
here=$(dirname "$0")
runs=${RUNS:-5}
bin=$build/vururedu
floor=$build/bench/floor_walk
for tool in hyperfine python3 strace taskset /usr/bin/time "$bin" "$floor"; do
  command -v "$tool" >/dev/null || { echo "round_table.sh: $tool is missing" >&2; exit 2; }
done
. "$here/walk_common.sh"
off() { run "env W16_READ_AHEAD=0 $bin" "$1"; }

echo "== warm, all processors"
for tree in $t-tree-300k $t-deep-300k $t-deep-1m $t-wide-1m /usr; do
  name=$(basename "$tree")
  hyperfine -N --warmup 1 --runs "$runs" --output=null --export-json "$work/$name.json" \
    -n find "find $tree -xdev -printf '%s %p\n'" \
    -n "empty run" "$(run "$bin" "$work/empty")" \
    -n program "$(run "$bin" "$tree")" \
    -n "program, read-ahead off" "$(off "$tree")" \
    -n "floor, stat per entry" "$floor $tree" \
    -n "floor, stat per directory" "$floor --dirs $tree" \
    >"$work/out" 2>&1 || { cat "$work/out"; exit 1; }
  report "$work/$name.json" "$name"
done

echo "== warm, two processors (taskset -c 0,1)"
for tree in $t-tree-300k /usr; do
  name=$(basename "$tree")
  hyperfine -N --warmup 1 --runs "$runs" --output=null --export-json "$work/two-$name.json" \
    -n find "taskset -c 0,1 find $tree -xdev -printf '%s %p\n'" \
    -n "empty run" "taskset -c 0,1 $(run "$bin" "$work/empty")" \
    -n program "taskset -c 0,1 $(run "$bin" "$tree")" \
    -n "program, read-ahead off" "taskset -c 0,1 $(off "$tree")" \
    >"$work/out" 2>&1 || { cat "$work/out"; exit 1; }
  report "$work/two-$name.json" "$name, 2 cores"
done

echo "== cold cache (caches dropped before each run)"
if [ "${COLD:-}" = no ]; then
  echo "left out (COLD=no)"
elif [ "$(id -u)" = 0 ] && [ -w /proc/sys/vm/drop_caches ] &&
   (sync && echo 3 > /proc/sys/vm/drop_caches) 2>/dev/null; then
  for tree in $t-tree-300k /usr; do
    name=$(basename "$tree")
    hyperfine -N --runs "$runs" --output=null --export-json "$work/cold-$name.json" \
      --prepare 'sh -c "sync; echo 3 > /proc/sys/vm/drop_caches"' \
      -n find "find $tree -xdev -printf '%s %p\n'" \
      -n fd "$fd -u --size -100000m . $tree" \
      -n "empty run" "$(run "$bin" "$work/empty")" \
      -n program "$(run "$bin" "$tree")" \
      >"$work/out" 2>&1 || { cat "$work/out"; exit 1; }
    report "$work/cold-$name.json" "$name, cold"
    python3 - "$work/cold-$name.json" <<'PY'
import json, sys
r = {x["command"]: x["median"] for x in json.load(open(sys.argv[1]))["results"]}
print("  program / fd: %.2fx" % ((r["program"] - r["empty run"]) / r["fd"]))
PY
  done
else
  # No dropping of caches here: the cold runs of bench/walk_cold.sh on a
  # file system of their own, remounted before each run (it says so when
  # it cannot).
  echo "caches cannot be dropped here: bench/walk_cold.sh (COLD=loop) instead"
  COLD=loop RUNS=$runs "$here/walk_cold.sh" "$build"
fi

echo "== stat calls of one whole run (strace -f -c: newfstatat, statx, fstat, lstat, stat)"
for tree in $t-tree-300k /usr; do
  dirs=$(find "$tree" -xdev -type d | wc -l)
  links=$(find "$tree" -xdev -type l | wc -l)
  entries=$(find "$tree" -xdev | wc -l)
  for ra in default 0; do
    if [ $ra = default ]; then cmd=$(run "$bin" "$tree"); else cmd=$(off "$tree"); fi
    strace -f -c -o "$work/strace" sh -c "$cmd" >/dev/null 2>&1 || true
    stats=$(awk '$NF ~ /^(newfstatat|statx|fstat|lstat|stat|fstatat64)$/ { n += $4 } END { print n + 0 }' "$work/strace")
    echo "$(basename "$tree"), read-ahead $ra: $stats stat calls for $entries entries, $dirs directories, $links links (bound: 2 x directories + links = $((2 * dirs + links)))"
  done
done

echo "== peak RSS of whole runs (KiB, /usr/bin/time)"
for tree in $t-tree-20k $t-tree-300k $t-deep-1m $t-wide-1m /usr; do
  /usr/bin/time -o "$work/t" -f '%M' sh -c "$(run "$bin" "$tree")" >/dev/null 2>&1
  echo "$(basename "$tree"): $(cat "$work/t")"
done
