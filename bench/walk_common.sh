# walk_common.sh: what the whole-program walk benchmarks share, sourced by
# bench/walk_scale.sh and bench/round_table.sh: the trees of scale (made
# once, kept under /tmp), a work directory with the settings and script of a
# headless run, and the report of one hyperfine run against find.
#   Before sourcing: `here` (the bench folder). Sets `t` (the trees' prefix),
#   `work` (removed at exit) and `fd` (fdfind, fd or false).
fd=$(command -v fdfind || command -v fd || echo false)
t=/tmp/vururedu
python3 "$here/walk_bench_tree.py" $t-tree-300k
python3 "$here/walk_bench_tree.py" --files 20000 --dirs 1334 $t-tree-20k
python3 "$here/walk_bench_tree.py" --shape deep $t-deep-300k
python3 "$here/walk_bench_tree.py" --shape deep --files 1000000 --dirs 60000 $t-deep-1m
python3 "$here/walk_bench_tree.py" --shape wide --files 1000000 $t-wide-1m
work=$(mktemp -d /tmp/vururedu-walk-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/catalog" "$work/empty"
printf '[DavuzOzo]\r\nNebrodir=d:\\\r\n[VuRurEdu]\r\nXwsearch=C\r\ndozips=NO\r\ndoarcs=NO\r\n' \
  > "$work/home/DAVUZOZO.INI"
printf 'click 1\n' > "$work/script"
# run BINARY TREE: the command line of one whole headless run
run() {
  echo "env W16_HOME=$work/home $1 --display headless --drive C=$2 --drive D=$work/catalog --windows-dir $work/home --input $work/script"
}
# report JSON TITLE: one line, each command's median and its ratio to
# find's; a program's median less that of "empty run" (the whole program on
# an empty tree, in the same hyperfine run: start, dialogs, finish notice).
report() {
  python3 - "$1" "$2" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
f = r["find"]["median"]
empty = r["empty run"]["median"] if "empty run" in r else 0.0
out = ["%s: find %.2f s" % (sys.argv[2], f)]
for k, x in r.items():
    if k in ("find", "empty run"):
        continue
    v = x["median"] - (empty if k.startswith("program") else 0.0)
    out.append("%s %.2f s (%.2fx, sd %.3f)" % (k, v, v / f, x["stddev"] or 0.0))
out.append("(empty run %.2f s)" % empty)
print(" | ".join(out))
PY
}
