#!/bin/sh
# walk_cold_interleaved.sh: fd and builds of the program on a tree of the
# cold image that walk_cold.sh mounts (COLD=loop), one run of each in turn
# for ROUNDS rounds, the file system mounted again before every run, so
# that a change of the machine's load falls on all of them alike. Headless,
# "click 1", ZIP and ARC listing off; the program's times less the 2.5 s of
# its finish pause and notice; medians and every run.
#   usage: bench/walk_cold_interleaved.sh TREE ROUNDS BINARY...
#   (TREE below /tmp/vururedu-cold, e.g. /tmp/vururedu-cold/usr; run
#   bench/walk_cold.sh once first to make and mount it)
set -eu
tree=${1:?usage: walk_cold_interleaved.sh TREE ROUNDS BINARY...}
rounds=${2:?usage: walk_cold_interleaved.sh TREE ROUNDS BINARY...}
shift 2
mnt=/tmp/vururedu-cold
mountpoint -q "$mnt" || { echo "walk_cold_interleaved.sh: $mnt is not mounted (run bench/walk_cold.sh)" >&2; exit 2; }
dev=$(findmnt -n -o SOURCE "$mnt")
fd=$(command -v fdfind || command -v fd || true)
work=$(mktemp -d /tmp/vururedu-coldinter-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/catalog"
printf '[DavuzOzo]\r\nNebrodir=d:\\\r\n[VuRurEdu]\r\nXwsearch=C\r\ndozips=NO\r\ndoarcs=NO\r\n' \
  > "$work/home/DAVUZOZO.INI"
printf 'click 1\n' > "$work/script"
clock() { date +%s.%N; }
cold() { umount "$mnt" && mount "$dev" "$mnt"; }
i=0
while [ "$i" -lt "$rounds" ]; do
  i=$((i + 1))
  if [ -n "$fd" ]; then
    cold
    s=$(clock); "$fd" -u --size -100000m . "$tree" >/dev/null; e=$(clock)
    echo "fd $s $e 0" >>"$work/times"
  fi
  for bin in "$@"; do
    cold
    s=$(clock)
    env W16_HOME="$work/home" "$bin" --display headless --drive C="$tree" \
      --drive D="$work/catalog" --windows-dir "$work/home" --input "$work/script" \
      >/dev/null 2>&1
    e=$(clock)
    echo "$bin $s $e 2.5" >>"$work/times"
  done
done
python3 - "$work/times" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    name, start, end, less = line.split()
    runs.setdefault(name, []).append(float(end) - float(start) - float(less))
for k, v in runs.items():
    print("%-40s median %.3f s  runs %s" % (k, statistics.median(v), " ".join("%.2f" % x for x in v)))
PY
