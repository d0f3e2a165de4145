#!/bin/sh
# walk_cold.sh: the whole program against find(1) and fd on a cold cache,
# side by side in one hyperfine run per tree: the deep 300k tree and a copy
# of /usr's tree (same names, directories and links; each file sparse, of
# its size, so a stat sees what it sees in /usr).
#
# A cold cache is made in one of two ways before every run:
#   COLD=loop (default): the trees live on an ext4 image of their own,
#     mounted through a loop device with direct I/O (the image's pages never
#     enter the page cache), and the file system is unmounted and mounted
#     again before each run: its dentries, inodes and metadata blocks are
#     gone, and every read goes to the disk. Needs root, losetup, mkfs.ext4.
#   COLD=drop: `sync; echo 3 > /proc/sys/vm/drop_caches` before each run
#     (root; drops every cache of the machine, so only where that is
#     allowed). The trees are the ones walk_bench.sh makes.
# Without what the chosen way needs the script says so and exits 0.
#   usage: bench/walk_cold.sh BUILD_DIR
#   RUNS=N sets hyperfine's runs per command (default 5); WORKERS="4 8 16"
#   the read-ahead worker counts tried besides the default.
set -eu
build=${1:?usage: walk_cold.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$build" && pwd)/vururedu
runs=${RUNS:-5}
cold=${COLD:-loop}
workers=${WORKERS:-}
for tool in hyperfine python3; do
  command -v "$tool" >/dev/null || { echo "walk_cold.sh: $tool is missing" >&2; exit 2; }
done
fd=$(command -v fdfind || command -v fd || true)
if [ "$(id -u)" != 0 ]; then
  echo "walk_cold.sh: cold runs need root (to remount or drop caches); skipped"
  exit 0
fi

image=/tmp/vururedu-cold.img
mnt=/tmp/vururedu-cold
case $cold in
  loop)
    for tool in losetup mkfs.ext4 mount umount; do
      command -v "$tool" >/dev/null ||
        { echo "walk_cold.sh: $tool is missing; cold runs skipped"; exit 0; }
    done
    mkdir -p "$mnt"
    if ! mountpoint -q "$mnt"; then
      if [ ! -f "$image" ]; then
        truncate -s 8G "$image"
        mkfs.ext4 -q -E lazy_itable_init=0,lazy_journal_init=0 "$image"
      fi
      dev=$(losetup --direct-io=on --show -f "$image") ||
        { echo "walk_cold.sh: no loop device here; cold runs skipped"; exit 0; }
      mount "$dev" "$mnt" ||
        { losetup -d "$dev"; echo "walk_cold.sh: cannot mount; skipped"; exit 0; }
    fi
    dev=$(findmnt -n -o SOURCE "$mnt")
    deep=$mnt/deep-300k
    usr=$mnt/usr
    python3 "$here/walk_bench_tree.py" --shape deep "$deep"
    if [ ! -f "$usr/.complete" ]; then
      python3 - /usr "$usr" <<'PY'
import os, sys
src, dst = sys.argv[1], sys.argv[2]
dev = os.stat(src).st_dev
for root, dirs, files in os.walk(src):
    rel = os.path.relpath(root, src)
    out = os.path.join(dst, rel)
    os.makedirs(out, exist_ok=True)
    keep = []
    for d in dirs:
        p = os.path.join(root, d)
        if os.path.islink(p):
            files.append(d)
        elif os.lstat(p).st_dev == dev:
            keep.append(d)
    dirs[:] = keep
    for f in files:
        p = os.path.join(root, f)
        st = os.lstat(p)
        q = os.path.join(out, f)
        if os.path.islink(p):
            t = os.readlink(p)
            if t.startswith(src + "/"):  # kept inside the copy
                t = dst + t[len(src):]
            os.symlink(t, q)
        elif os.path.isfile(p):
            with open(q, "wb") as o:
                o.truncate(st.st_size)
            os.chmod(q, st.st_mode & 0o7777)
PY
      touch "$usr/.complete"
    fi
    sync
    prepare="umount $mnt && mount $dev $mnt"
    ;;
  drop)
    [ -w /proc/sys/vm/drop_caches ] && sh -c 'sync; echo 3 > /proc/sys/vm/drop_caches' 2>/dev/null ||
      { echo "walk_cold.sh: cannot drop caches here; cold runs skipped"; exit 0; }
    deep=/tmp/vururedu-deep-300k
    usr=/usr
    python3 "$here/walk_bench_tree.py" --shape deep "$deep"
    prepare="sync; echo 3 > /proc/sys/vm/drop_caches"
    ;;
  *) echo "walk_cold.sh: COLD is loop or drop" >&2; exit 2 ;;
esac

work=$(mktemp -d /tmp/vururedu-coldbench-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/catalog"
printf '[DavuzOzo]\r\nNebrodir=d:\\\r\n[VuRurEdu]\r\nXwsearch=C\r\ndozips=NO\r\ndoarcs=NO\r\n' \
  > "$work/home/DAVUZOZO.INI"
printf 'click 1\n' > "$work/script"
for tree in "$deep" "$usr"; do
  name=$(basename "$tree")
  run="$bin --display headless --drive C=$tree --drive D=$work/catalog --windows-dir $work/home --input $work/script"
  set -- -n find "find $tree -xdev -printf '%s %p\n'"
  [ -n "$fd" ] && set -- "$@" -n fd "$fd -u --size -100000m . $tree"
  set -- "$@" -n program "env W16_HOME=$work/home $run"
  for n in $workers; do
    set -- "$@" -n "program, $n workers" "env W16_HOME=$work/home W16_READ_AHEAD=$n $run"
  done
  echo "== $name, cold ($cold): $tree"
  hyperfine -N --runs "$runs" --prepare "sh -c '$prepare'" --output=null \
    --export-json "$work/$name.json" "$@" >"$work/$name.out" 2>&1 ||
    { cat "$work/$name.out"; exit 1; }
  python3 - "$work/$name.json" <<'PY'
import json, sys
for x in json.load(open(sys.argv[1]))["results"]:
    less = 2.5 if x["command"].startswith("program") else 0.0
    print("  %-22s median %.2f s (sd %.3f, min %.2f, max %.2f)%s" % (
        x["command"], x["median"] - less, x["stddev"] or 0.0, x["min"] - less,
        x["max"] - less, " less 2.5 s" if less else ""))
PY
done
