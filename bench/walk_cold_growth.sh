#!/bin/sh
# walk_cold_growth.sh: the growth of time and peak RSS on a cold cache, the
# program against find(1) and fd, from 20,000 to 1,000,000 files: the
# 20k tree, the deep 300k tree and the deep million-file tree of
# walk_bench_tree.py, made on an ext4 image of their own (room for 1.6
# million inodes), mounted through a loop device with direct I/O and
# mounted again before every run, as walk_cold.sh's COLD=loop does. Each
# command runs RUNS times (default 3) in turn with the others; times are
# medians, the program's less the 2.5 s of its finish pause and notice;
# peak RSS is /usr/bin/time's. Needs root, losetup and mkfs.ext4; without
# them the script says so and exits 0.
#   usage: bench/walk_cold_growth.sh BUILD_DIR
set -eu
build=${1:?usage: walk_cold_growth.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$build" && pwd)/vururedu
runs=${RUNS:-3}
fd=$(command -v fdfind || command -v fd || true)
if [ "$(id -u)" != 0 ]; then
  echo "walk_cold_growth.sh: cold runs need root (to remount); skipped"
  exit 0
fi
for tool in losetup mkfs.ext4 mount umount python3; do
  command -v "$tool" >/dev/null ||
    { echo "walk_cold_growth.sh: $tool is missing; skipped"; exit 0; }
done
image=/tmp/vururedu-cold-growth.img
mnt=/tmp/vururedu-cold-growth
mkdir -p "$mnt"
if ! mountpoint -q "$mnt"; then
  if [ ! -f "$image" ]; then
    truncate -s 6G "$image"
    mkfs.ext4 -q -N 1600000 -E lazy_itable_init=0,lazy_journal_init=0 "$image"
  fi
  dev=$(losetup --direct-io=on --show -f "$image") ||
    { echo "walk_cold_growth.sh: no loop device here; skipped"; exit 0; }
  mount "$dev" "$mnt" ||
    { losetup -d "$dev"; echo "walk_cold_growth.sh: cannot mount; skipped"; exit 0; }
fi
dev=$(findmnt -n -o SOURCE "$mnt")
python3 "$here/walk_bench_tree.py" --files 20000 --dirs 1334 "$mnt/tree-20k"
python3 "$here/walk_bench_tree.py" --shape deep "$mnt/deep-300k"
python3 "$here/walk_bench_tree.py" --shape deep --files 1000000 --dirs 60000 "$mnt/deep-1m"
sync

work=$(mktemp -d /tmp/vururedu-coldgrowth-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/catalog"
printf '[DavuzOzo]\r\nNebrodir=d:\\\r\n[VuRurEdu]\r\nXwsearch=C\r\ndozips=NO\r\ndoarcs=NO\r\n' \
  > "$work/home/DAVUZOZO.INI"
printf 'click 1\n' > "$work/script"
cold() { umount "$mnt" && mount "$dev" "$mnt"; }
timed() {  # timed NAME LESS COMMAND...: one cold run, "NAME SECONDS KIB"
  name=$1 less=$2
  shift 2
  cold
  /usr/bin/time -o "$work/t" -f '%e %M' "$@" >/dev/null 2>&1
  awk -v n="$name" -v l="$less" '{printf "%s %.3f %d\n", n, $1 - l, $2}' "$work/t" >>"$work/times"
}
for tree in tree-20k deep-300k deep-1m; do
  : >"$work/times"
  i=0
  while [ "$i" -lt "$runs" ]; do
    i=$((i + 1))
    timed find 0 find "$mnt/$tree" -xdev -printf '%s %p\n'
    [ -n "$fd" ] && timed fd 0 "$fd" -u --size -100000m . "$mnt/$tree"
    timed program 2.5 env W16_HOME="$work/home" "$bin" --display headless \
      --drive C="$mnt/$tree" --drive D="$work/catalog" --windows-dir "$work/home" \
      --input "$work/script"
  done
  python3 - "$work/times" "$tree" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    name, secs, kib = line.split()
    runs.setdefault(name, []).append((float(secs), int(kib)))
print(sys.argv[2] + ", cold: " + " | ".join(
    "%s %.2f s, %.1f MiB" % (k, statistics.median(s for s, _ in v),
                             max(m for _, m in v) / 1024)
    for k, v in runs.items()))
PY
done
