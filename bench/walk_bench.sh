#!/bin/sh
# walk_bench.sh: the whole program's build against find(1), side by side in
# one hyperfine run per tree, on three shapes of tree: the shallow one
# (300,000 files in 20,000 directories, every directory one or two levels
# down), the deep one (300,000 files in 20,000 directories, leaves 7 to 11
# levels down) and a real system tree (/usr, or the directories given).
# Each run of the program is headless, started by the script "click 1",
# with ZIP and ARC listing off; its figure is shown less the fixed 2.5 s of
# the finish pause (1 s) and the finish notice (1.5 s). Also: the floor
# (bench/floor_walk: getdents64 and one fstatat per entry), the program with
# reading ahead off (W16_READ_AHEAD=0), peak memory of whole runs at 20,000
# and 300,000 files and on one directory of 200,000 files.
#   usage: bench/walk_bench.sh BUILD_DIR [DIR...]
#   (BUILD_DIR: a Release build configured with -DVURUREDU_BENCH=ON)
#   RUNS=N sets hyperfine's runs per command (default 10).
set -eu
build=${1:?usage: walk_bench.sh BUILD_DIR [DIR...]}
shift
[ $# -gt 0 ] || set -- /usr
here=$(dirname "$0")
bin="$build/vururedu"
floor="$build/bench/floor_walk"
runs=${RUNS:-10}
for tool in hyperfine python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "walk_bench.sh: $tool is missing" >&2; exit 2; }
done

shallow=/tmp/vururedu-tree-300k
deep=/tmp/vururedu-deep-300k
small=/tmp/vururedu-tree-20k
wide=/tmp/vururedu-wide-200k
python3 "$here/walk_bench_tree.py" "$shallow"
python3 "$here/walk_bench_tree.py" --shape deep "$deep"
python3 "$here/walk_bench_tree.py" --files 20000 --dirs 1334 "$small"
if [ ! -f "$wide/.complete" ]; then
  rm -rf "$wide" && mkdir -p "$wide/big"
  python3 -c 'import os, sys
d = sys.argv[1]
for i in range(200000):
    open(os.path.join(d, "file%06d.dat" % i if i % 10 else "Long name %d.text" % i), "wb").close()' "$wide/big"
  touch "$wide/.complete"
fi

work=$(mktemp -d /tmp/vururedu-walkbench-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/catalog"
printf '[DavuzOzo]\r\nNebrodir=d:\\\r\n[VuRurEdu]\r\nXwsearch=C\r\ndozips=NO\r\ndoarcs=NO\r\n' \
  > "$work/home/DAVUZOZO.INI"
printf 'click 1\n' > "$work/script"
# One hyperfine run: floor, find, program, program without reading ahead.
compare() {
  tree=$1
  name=$2
  run="env W16_HOME=$work/home BIN_ENV $bin --display headless --drive C=$tree --drive D=$work/catalog --windows-dir $work/home --input $work/script"
  echo "== $name: $tree ($(find "$tree" -xdev -type f | wc -l) files, $(find "$tree" -xdev -type d | wc -l) directories)"
  hyperfine -N --warmup 2 --runs "$runs" --output=null --export-json "$work/$name.json" \
    -n floor "$floor $tree" \
    -n find "find $tree -xdev -printf '%s %p\n'" \
    -n program "$(echo "$run" | sed 's/BIN_ENV //')" \
    -n "program, read-ahead off" "$(echo "$run" | sed 's/BIN_ENV/W16_READ_AHEAD=0/')" >"$work/$name.out" 2>&1 ||
    { cat "$work/$name.out"; exit 1; }
  python3 - "$work/$name.json" "$name" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
pause = 2.5
def fig(n, less=0.0):
    x = r[n]
    return x["median"] - less, x["stddev"] or 0.0
f = fig("floor"); d = fig("find"); p = fig("program", pause); o = fig("program, read-ahead off", pause)
print("| %s | %.2f s | %.2f s | %.2f s (%.2fx) | %.2f s (%.2fx) |" % (
    sys.argv[2], f[0], d[0], p[0], p[0] / d[0], o[0], o[0] / d[0]))
print("  (sd: floor %.3f, find %.3f, program %.3f, off %.3f; medians of the runs)" % (f[1], d[1], p[1], o[1]))
PY
}

echo "| tree | floor: getdents + fstatat | find | program | program, read-ahead off |"
echo "|---|---|---|---|---|"
compare "$shallow" shallow
compare "$deep" deep
for dir in "$@"; do compare "$dir" "$(basename "$dir")"; done

peak() {
  env W16_HOME="$work/home" /usr/bin/time -f '%M' "$bin" --display headless \
    --drive C="$1" --drive D="$work/catalog" --windows-dir "$work/home" \
    --input "$work/script" 2>&1 >/dev/null | tail -1
}
echo "== peak RSS (KiB) of whole runs"
echo "20k files: $(peak "$small"), 300k shallow: $(peak "$shallow"), 300k deep: $(peak "$deep")"
echo "one directory of 200,000 files: $(peak "$wide") (names: $(ls "$wide/big" | wc -c) bytes)"
