#!/bin/sh
# walk_scale.sh: two builds of the program against find(1) and fd on the
# trees of scale, warm, side by side in one hyperfine run per tree: the
# shallow and deep 300k trees, /usr, the deep tree of 1,000,000 files and
# one directory of 1,000,000 files; the deep 300k tree and /usr on two
# processors (taskset -c 0,1); and the growth of time and peak RSS from
# 20,000 to 1,000,000 files. Every run of the program is headless, started
# by "click 1", ZIP and ARC listing off, shown less a run on an empty tree
# measured beside it. Cold runs: bench/walk_cold.sh.
#   usage: bench/walk_scale.sh BEFORE_BINARY AFTER_BINARY
#   RUNS=N sets hyperfine's runs (default 4).
set -eu
before=$(realpath "${1:?usage: walk_scale.sh BEFORE AFTER}")
after=$(realpath "${2:?usage: walk_scale.sh BEFORE AFTER}")
here=$(dirname "$0")
runs=${RUNS:-4}
. "$here/walk_common.sh"
for tree in $t-tree-300k $t-deep-300k /usr $t-deep-1m $t-wide-1m; do
  name=$(basename "$tree")
  hyperfine -N --warmup 1 --runs "$runs" --output=null --export-json "$work/$name.json" \
    -n find "find $tree -xdev -printf '%s %p\n'" \
    -n fd "$fd -u --size -100000m . $tree" \
    -n "empty run" "$(run "$after" "$work/empty")" \
    -n "program before" "$(run "$before" "$tree")" \
    -n "program after" "$(run "$after" "$tree")" >"$work/out" 2>&1 || { cat "$work/out"; exit 1; }
  report "$work/$name.json" "$name, warm"
done
for tree in $t-deep-300k /usr; do
  name=$(basename "$tree")
  hyperfine -N --warmup 1 --runs "$runs" --output=null --export-json "$work/two-$name.json" \
    -n find "taskset -c 0,1 find $tree -xdev -printf '%s %p\n'" \
    -n "empty run" "taskset -c 0,1 $(run "$after" "$work/empty")" \
    -n "program before" "taskset -c 0,1 $(run "$before" "$tree")" \
    -n "program after" "taskset -c 0,1 $(run "$after" "$tree")" \
    -n "program after, read-ahead off" "taskset -c 0,1 env W16_READ_AHEAD=0 $(run "$after" "$tree")" \
    >"$work/out" 2>&1 || { cat "$work/out"; exit 1; }
  report "$work/two-$name.json" "$name, warm, 2 cores"
done
/usr/bin/time -o "$work/t" -f '%e' sh -c "$(run "$after" "$work/empty")" >/dev/null 2>&1
empty=$(cat "$work/t")
echo "== growth: seconds less an empty run ($empty s) / peak RSS KiB of 3 runs each (/usr/bin/time)"
for tree in $t-tree-20k $t-tree-300k $t-deep-300k $t-deep-1m $t-wide-1m; do
  for b in before after; do
    eval bin=\$$b
    line=""
    for i in 1 2 3; do
      /usr/bin/time -o "$work/t" -f '%e %M' sh -c "$(run "$bin" "$tree")" >/dev/null 2>&1
      line="$line $(awk -v e="$empty" '{printf "%.2f/%d", $1 - e, $2}' "$work/t")"
    done
    echo "$(basename "$tree") program $b:$line"
  done
  /usr/bin/time -o "$work/t" -f '%e %M' find "$tree" -xdev -printf '%s %p\n' >/dev/null
  echo "$(basename "$tree") find: $(awk '{printf "%.2f/%d", $1, $2}' "$work/t")"
done
