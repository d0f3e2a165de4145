#!/bin/sh
# walk_bench.sh: the walk benchmark in one go. Generates the two trees (kept
# between runs), then: find against the build in one Google Benchmark run,
# peak memory of one build at 20,000 and at 300,000 files, and the system
# calls of one build against those of the bare walk.
#   usage: bench/walk_bench.sh BUILD_DIR   (configured with -DVURUREDU_BENCH=ON)
set -eu
build=${1:?usage: walk_bench.sh BUILD_DIR}
here=$(dirname "$0")
bench="$build/bench/walk_bench"
big=/tmp/vururedu-tree-300k
small=/tmp/vururedu-tree-20k
python3 "$here/walk_bench_tree.py" "$big" 300000 20000
python3 "$here/walk_bench_tree.py" "$small" 20000 1334

"$bench" "$big"
for tree in "$small" "$big"; do
  /usr/bin/time -v "$bench" --once "$tree" 2>&1 |
    grep -E -e '--once|Maximum resident'
done
for mode in --walk-only --once; do
  echo "strace -c $mode:"
  strace -c -o /tmp/walk_bench.strace "$bench" "$mode" "$big" >/dev/null
  grep -E 'total|newfstatat|getdents64|openat|write|poll|clock|read ' \
    /tmp/walk_bench.strace
done
rm -f /tmp/walk_bench.strace
