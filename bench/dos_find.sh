#!/bin/sh
# dos_find.sh: times a walk-like double pass through the DOS find services
# over a generated tree of 300,000 files in about 20,000 directories against
# `find -xdev -printf '%s %p\n'` on the same warm tree, counts the system
# calls per entry on a small tree, and shows peak memory on trees of two
# sizes.
#
#   bench/dos_find.sh [BENCH_BINARY]
# The binary defaults to build-bench/bench/dos_find_bench; build it with
#   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVURUREDU_BENCH=ON
#   cmake --build build-bench -j --target dos_find_bench
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$here/build-bench/bench/dos_find_bench}
tree=${DOS_FIND_TREE:-/tmp/vururedu-bench/tree300k}
small=${DOS_FIND_SMALL:-/tmp/vururedu-bench/tree3k}
[ -x "$bin" ] || { echo "no benchmark binary at $bin" >&2; exit 2; }

# make_tree DIR L1 L2 L3 FILES: L1 x L2 x L3 leaf directories under L1 + L1*L2
# inner ones, FILES files in every directory, a quarter of them with long
# names (numbered aliases), some with content.
make_tree() {
  [ -f "$1/.complete" ] && return 0
  rm -rf "$1" && mkdir -p "$1"
  python3 - "$@" <<'PY'
import os, sys
root, l1, l2, l3, nfiles = sys.argv[1], *map(int, sys.argv[2:])
def fill(d):
    for i in range(nfiles):
        name = ("Long File Name %d.document" % i) if i % 4 == 3 else ("file%02d.txt" % i)
        with open(os.path.join(d, name), "wb") as f:
            if i % 5 == 0:
                f.write(b"x" * (i * 37))
fill(root)
for a in range(l1):
    da = os.path.join(root, "dir%02d" % a); os.mkdir(da); fill(da)
    for b in range(l2):
        db = os.path.join(da, "sub%02d" % b); os.mkdir(db); fill(db)
        for c in range(l3):
            dc = os.path.join(db, "leaf directory %02d" % c); os.mkdir(dc); fill(dc)
PY
  touch "$1/.complete"
}

make_tree "$tree" 20 20 49 15
make_tree "$small" 4 5 9 15
sleep 1  # let the newest directories' change stamps age

echo "== tree: $(find "$tree" -type f | wc -l) files, $(find "$tree" -type d | wc -l) directories"
"$bin" "$tree" >/dev/null; find "$tree" -xdev -printf '%s %p\n' >/dev/null  # warm
hyperfine -N --warmup 2 --runs 10 \
  "$bin $tree" \
  "find $tree -xdev -printf '%s %p\n'" --output=null

echo "== peak memory (KiB) on the small and the large tree"
/usr/bin/time -f "small tree: %M" "$bin" "$small" >/dev/null
/usr/bin/time -f "large tree: %M" "$bin" "$tree" >/dev/null
/usr/bin/time -f "find, large tree: %M" find "$tree" -xdev -printf '%s %p\n' >/dev/null

echo "== system calls on the small tree ($(find "$small" | wc -l) entries)"
strace -c -f "$bin" "$small" 2>&1 >/dev/null | head -20
